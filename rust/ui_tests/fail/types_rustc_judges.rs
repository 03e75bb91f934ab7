//@ edition: 2015
// Types that rustc parses and refuses only after expansion. The macros take
// them and print them back where they stood, so rustc's own messages point
// at them.
#![allow(bare_trait_objects)]
extern crate velmora_builtin_sdk_macros;
extern crate velmora_env_common;

#[path = "../pass/support/minimal_host.rs"]
mod minimal_host;
pub use minimal_host::*;

pub trait Tr {}

pub mod contracts {
    use std::convert::TryInto;
    use velmora_builtin_sdk_macros::{contractimpl, contracttype};
    use velmora_env_common::TryIntoVal;
    use {Host, HostError, Tr};

    #[contracttype]
    pub struct Range
    where
        Box<Tr + ?Sized>: Sized,
        for<'a: 'static> fn(&'a u8): Copy,
        fn(mut x: u8): Copy,
        fn(&x: &u8): Copy,
        safe fn(): Copy,
        <'static + Tr>::Output: Copy,
    {
        pub start: u32,
    }

    pub struct Arithmetic;

    #[contractimpl]
    impl Arithmetic {
        pub fn add(_host: &Host, a: u32, ..., b: u32) -> Result<u32, HostError> {
            Ok(a + b)
        }
    }
}
