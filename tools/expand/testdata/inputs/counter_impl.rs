impl Counter {
    const MAX: u32 = 10;

    pub fn get(host: &Host) -> Result<u32, HostError> {
        Ok(0)
    }

    type Unit = ();

    pub fn add(&self, by: u32, (low, high): (u32, u32)) -> Result<u32, HostError> {
        Ok(by + low + high)
    }

    fn r#match() {}
}
