// Whatever stands in the attributes' parentheses is ignored.
#[path = "support/minimal_host.rs"]
mod minimal_host;
pub use minimal_host::*;

pub mod contracts {
    use crate::{Host, HostError, TryIntoVal};
    use velmora_builtin_sdk_macros::{contractimpl, contracttype};

    #[contracttype(anything, "at all" = [1 + 2], { nested (groups) }, ::path::<T>)]
    pub struct Unit;

    #[contracttype()]
    pub struct Pair {
        pub a: u32,
        pub b: u32,
    }

    pub struct Functions;

    #[contractimpl(export = false, mode(strict))]
    impl Functions {
        pub fn first(_host: &Host, p: u32) -> Result<u32, HostError> {
            Ok(p)
        }
    }

    pub fn convert(host: &Host) -> Result<(crate::Val, crate::Val), HostError> {
        Ok((
            Unit.try_into_val(host)?,
            Pair { a: 1, b: 2 }.try_into_val(host)?,
        ))
    }
}
