//@ edition: 2015
// Types as edition 2015 writes them, in the parts that the macros print back
// without reading them: trait objects without `dyn` that begin with a
// lifetime or a parenthesized bound, `dyn` as a name, a binder whose
// lifetime has empty bounds.
#![allow(bare_trait_objects)]
extern crate velmora_builtin_sdk_macros;
extern crate velmora_env_common;

#[path = "support/minimal_host.rs"]
mod minimal_host;
pub use minimal_host::*;

pub trait Tr {}
pub trait Named<'a> {}
pub mod dyn {
    pub struct Foo;
}

pub mod contracts {
    use std::convert::TryInto;
    use velmora_builtin_sdk_macros::{contractimpl, contracttype};
    use velmora_env_common::TryIntoVal;
    use {Host, HostError, Named, Tr};

    #[contracttype]
    pub struct Range
    where
        Box<'static + Tr>: Sized,
        Box<(Fn(u8) -> u8) + 'static + Send>: Sized,
        Box<(for<'a> Named<'a>) + Send>: Sized,
        for<'a:> fn(&'a u8): Copy,
        ::dyn::Foo: Sized,
    {
        pub start: u32,
        pub end: u32,
    }

    pub struct Arithmetic;

    #[contractimpl]
    impl Arithmetic
    where
        Box<'static + Tr + Send>: Sized,
    {
        pub const HOOK: Option<&'static ('static + Tr + Sync)> = None;
        pub const PICK: Option<for<'a:> fn(&'a u32) -> &'a u32> = None;

        pub fn add(_host: &Host, a: u32, b: u32) -> Result<u32, HostError> {
            Ok(a + b)
        }
    }
}
