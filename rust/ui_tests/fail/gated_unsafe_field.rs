//@ rustc-env: RUSTC_BOOTSTRAP=1
// An `unsafe` field, with the gate on: the derive takes the struct and
// prints the field back as written, and rustc refuses the conversions that
// read and build it outside an `unsafe` block, since what makes the field
// valid is the type's own invariant.
#![feature(unsafe_fields)]
#![allow(incomplete_features)]

#[path = "../pass/support/minimal_host.rs"]
mod minimal_host;
pub use minimal_host::*;

pub mod contracts {
    use crate::TryIntoVal;
    use velmora_builtin_sdk_macros::contracttype;

    #[contracttype]
    pub struct Range {
        pub unsafe start: u32,
        pub end: u32,
    }
}
