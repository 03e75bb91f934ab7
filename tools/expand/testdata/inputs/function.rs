pub fn area() -> u32 {
    0
}
