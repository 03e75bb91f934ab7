pub struct InPlainFolder;
