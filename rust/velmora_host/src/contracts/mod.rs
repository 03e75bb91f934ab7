//! The example's built-in contracts, written the way a host author writes
//! their own: contract types with `#[contracttype]`, function sets with
//! `#[contractimpl]`.
//!
//! Each function set sits in a module of its own, because the code that
//! `#[contractimpl]` generates starts with `use super::*;`, which needs a
//! parent module. Every module that uses a macro imports
//! `velmora_env_common::TryIntoVal`, because the generated code calls
//! `.try_into_val(..)` without importing it.
//!
//! `src/bin/velmora-example.rs` calls these contracts by name.

pub mod math;
pub mod payments;
pub mod types;
