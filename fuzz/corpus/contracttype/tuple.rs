pub struct Pair(u32, bool);
