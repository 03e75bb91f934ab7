impl Token {
    pub const MAX: u32 = 10;
    pub fn balance(host: &Host, id: u32) -> Result<u64, HostError> { Ok(0) }
    type T = u8;
    m!();
    pub fn r#match(&self, a: u32, (b, c): (u32, u32), d: &'static str) -> Result<(), HostError> { Ok(()) }
    fn none() {}
}
