#[contracttype]
pub union Bits {
    a: u32,
    b: f32,
}

#[contracttype]
pub fn not_a_type() {}

mod nested {
    #[derive(ContractType)]
    enum Wide {
	Pair(u32, u32),
        One(u32),
        /// Named fields count too.
        Named { x: u32, y: u32 },
    }
}

#[contractimpl]
struct NotAnImpl;
