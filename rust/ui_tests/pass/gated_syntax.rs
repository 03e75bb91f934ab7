//@ rustc-env: RUSTC_BOOTSTRAP=1
// Syntax behind feature gates, with the gates on. The macros take each item
// and print back what they do not read (field defaults, `const` and `!` on
// an impl, bounds, binders, constants that generic arguments name), and
// rustc judges it.
#![feature(
    async_trait_bounds,
    const_trait_impl,
    default_field_values,
    min_generic_const_args,
    negative_impls,
    non_lifetime_binders,
    return_type_notation,
    unsafe_binders
)]
#![allow(incomplete_features)]

#[path = "support/minimal_host.rs"]
mod minimal_host;
pub use minimal_host::*;

pub trait Service {
    async fn serve(&self);
}

pub trait Sized3 {
    type const N: usize;
}

pub struct Width<const N: usize>;

pub mod contracts {
    use core::future::Ready;

    use velmora_builtin_sdk_macros::{contractimpl, contracttype};

    use crate::{Host, HostError, Service, Sized3, TryIntoVal, Width};

    #[contracttype]
    pub struct Range
    where
        Arithmetic: Service<serve(..): Send> + Sized3<N = 3>,
        Sums: const Add,
        Width<const { 1 + 2 }>: Sized,
        fn() -> Ready<()>: async Fn(),
        for<'a, T> &'a T: Copy,
    {
        pub start: u32 = 0,
        pub end: u32 = 10 * 10,
    }

    pub const trait Add {
        fn add(host: &Host, a: u32, b: u32) -> Result<u32, HostError>;
    }

    pub struct Arithmetic;

    impl Service for Arithmetic {
        async fn serve(&self) {}
    }

    #[contractimpl]
    impl Sized3 for Arithmetic {
        type const N: usize = 3;
    }

    pub struct Sums;

    #[contractimpl]
    impl const Add for Sums {
        fn add(_host: &Host, a: u32, b: u32) -> Result<u32, HostError> {
            Ok(a + b)
        }
    }

    pub struct Unshared;

    #[contractimpl]
    impl !Sync for Unshared {}

    pub struct Binders;

    #[contractimpl]
    impl Binders {
        pub const PICK: Option<unsafe<'a> &'a u32> = None;

        pub fn version(_host: &Host) -> Result<u32, HostError> {
            Ok(1)
        }
    }
}
