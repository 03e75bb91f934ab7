// Items that the macros refuse, in the parser and in the generators, beside
// items that they take; `cargo check` of a crate with this file as its root
// reports the same errors, kept in testdata/rustc/faulty_items.stderr with the
// crate root written as $DIR/faulty_items.rs.
pub use velmora_host::{builtin_contracts, xdr, Error, Host, HostError, Symbol, Val};
use velmora_builtin_sdk_macros::{contractimpl, contracttype};
use velmora_env_common::TryIntoVal;

#[contracttype]
pub union Bits {
    pub int: u32,
    pub float: f32,
}

#[contracttype]
pub enum Shape {
    Point,
    Pair(u32, u32),
    Line(u32),
}

#[contractimpl]
pub fn not_a_block() {}

#[contracttype]
pub struct Fine {
    pub a: u32,
}

pub mod counter {
    use super::*;

    pub struct Counter;

    #[contractimpl]
    impl Counter {
        pub fn get(_host: &Host, value: u32) -> Result<u32, HostError> {
            Ok(value)
        }
    }

    #[derive(velmora_builtin_sdk_macros::ContractType)]
    pub enum Wide {
        Both(u32, u64),
    }
}
