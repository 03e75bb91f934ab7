//! The interface through which the host calls a built-in contract.

pub mod base_types;

use velmora_env_common::{Symbol, Val};

use crate::{Host, HostError};

/// A contract built into the host, called by function name.
///
/// `#[contractimpl]` implements it for an impl block: `call` looks `func` up
/// among the block's functions, checks the argument count, converts the
/// arguments, runs the function and converts its result.
pub trait BuiltinContract {
    /// Runs the function named `func` with `args` on `host` and returns its
    /// result as a host value.
    fn call(&self, func: &Symbol, host: &Host, args: &[Val]) -> Result<Val, HostError>;
}
