impl Tr for S {}
