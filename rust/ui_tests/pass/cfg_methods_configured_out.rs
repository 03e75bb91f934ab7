// Methods that `#[cfg]` removes from a `#[contractimpl]` block: the block
// builds, since each such method takes its arm of `call` along, also when a
// declarative macro writes the attribute from a `meta` fragment.
#[path = "support/minimal_host.rs"]
mod minimal_host;
pub use minimal_host::*;

pub mod contracts {
    use crate::{Host, HostError};
    use velmora_builtin_sdk_macros::contractimpl;

    pub struct Configured;

    #[contractimpl]
    impl Configured {
        #[cfg(any())]
        pub fn never(_host: &Host, a: u32) -> Result<u32, HostError> {
            Ok(a)
        }

        /// Only in test builds, which this is not.
        #[inline]
        #[cfg(test)]
        pub fn in_tests(_host: &Host) -> Result<u32, HostError> {
            Ok(1)
        }

        #[cfg(not(any()))]
        pub fn always(_host: &Host, a: u32) -> Result<u32, HostError> {
            Ok(a)
        }
    }

    pub struct Forwarded;

    macro_rules! forwarded_contract {
        (#[$condition:meta]) => {
            #[contractimpl]
            impl Forwarded {
                #[$condition]
                pub fn gone(_host: &Host) -> Result<u32, HostError> {
                    Ok(0)
                }

                pub fn kept(_host: &Host) -> Result<u32, HostError> {
                    Ok(1)
                }
            }
        };
    }

    forwarded_contract!(#[cfg(any())]);
}
