// Edition 2015 names things with the words that edition 2018 made keywords.
mod dyn {
    pub struct Foo;
}

#[contracttype]
pub struct async {
    pub await: u32,
    pub dyn: Box<dyn::Foo>,
}

#[contractimpl]
impl Keywords {
    pub fn try(_host: &Host, async: u32) -> Result<u32, HostError> {
        Ok(async)
    }
}
