pub struct AtPathInOuter;
