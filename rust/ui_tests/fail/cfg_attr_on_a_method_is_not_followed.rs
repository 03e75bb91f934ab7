// Only a method's own `#[cfg(...)]` attributes go on its arm of `call`; a
// `cfg` that `cfg_attr` writes is applied after the macro has run, so the arm
// still names the method that it removes.
#[path = "../pass/support/minimal_host.rs"]
mod minimal_host;
pub use minimal_host::*;

pub mod contracts {
    use velmora_builtin_sdk_macros::contractimpl;

    pub struct Configured;

    #[contractimpl]
    impl Configured {
        #[cfg_attr(not(any()), cfg(any()))]
        pub fn gone(_host: &crate::Host) -> Result<u32, crate::HostError> {
            Ok(0)
        }
    }
}
