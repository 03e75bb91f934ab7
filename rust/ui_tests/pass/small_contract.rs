// A crate that uses both attributes, against the minimal host items.
#[path = "support/minimal_host.rs"]
mod minimal_host;
pub use minimal_host::*;

pub mod contracts {
    use crate::{Host, HostError, TryIntoVal};
    use velmora_builtin_sdk_macros::{contractimpl, contracttype};

    #[contracttype]
    #[derive(Clone, Copy, Debug)]
    pub struct Range {
        pub start: u32,
        pub end: u32,
    }

    pub struct Arithmetic;

    #[contractimpl]
    impl Arithmetic {
        pub fn add(_host: &Host, a: u32, b: u32) -> Result<u32, HostError> {
            Ok(a + b)
        }

        pub fn version(_host: &Host) -> Result<u32, HostError> {
            Ok(1)
        }
    }

    pub fn make(host: &Host) -> Result<crate::Val, HostError> {
        Range { start: 1, end: 2 }.try_into_val(host)
    }
}
