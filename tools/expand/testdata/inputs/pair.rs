struct Pair(u32, i64);
