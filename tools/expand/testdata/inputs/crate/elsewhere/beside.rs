pub struct BesideRenamed;
