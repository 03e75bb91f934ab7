enum Wide {
    Pair(u32, u32),
    One(u32),
    /// Named fields count too.
    Named { x: u32, y: u32 },
}
