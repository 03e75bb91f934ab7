struct S {
    name: &'static str = "abc,
}
