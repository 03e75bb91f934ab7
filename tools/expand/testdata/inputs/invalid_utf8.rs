struct S {
    café: u32,
}
