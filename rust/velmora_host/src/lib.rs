//! An in-memory Velmora host, and the environment that built-in contracts
//! written with `velmora_builtin_sdk_macros` are compiled and run against.
//!
//! The macros generate code that names this crate's items through `crate::`
//! paths, so a host crate provides, at its root:
//!
//! - [`Host`], the host handle, implementing
//!   [`velmora_env_common::EnvBase`] and [`velmora_env_common::Compare`];
//! - [`HostError`], the error of every generated conversion, comparison and
//!   call, and [`Error`], the compact error code;
//! - [`Symbol`] and [`Val`], the common crate's types re-exported;
//! - [`builtin_contracts::BuiltinContract`] and
//!   [`builtin_contracts::base_types::Vec`];
//! - [`xdr::ScErrorType`] and [`xdr::ScErrorCode`].
//!
//! The host keeps symbols, maps and vectors in one object store; values
//! refer to them by handle. See `docs/host.md` for what each item must do.

#![warn(missing_docs)]
// The identifier tests name items with letters of scripts that this lint calls
// uncommon, and the lint can only be allowed for the whole crate.
#![cfg_attr(test, allow(uncommon_codepoints))]
// The tests hold types a thousand levels deep, and a macro that recurses
// five hundred times.
#![cfg_attr(test, recursion_limit = "2048")]

pub mod builtin_contracts;
mod compare;
pub mod contracts;
mod error;
mod host;
mod maps;
mod object_store;
mod render;
mod symbols;
mod val;
mod vectors;
pub mod xdr;

#[cfg(test)]
mod tests;

pub use error::{Error, HostError};
pub use host::Host;
pub use object_store::MAX_DEPTH;
pub use symbols::MAX_SYMBOL_LEN;
pub use velmora_env_common::{Symbol, Val};
