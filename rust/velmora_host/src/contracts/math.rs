//! A contract of plain numbers: functions with none to three arguments.

use velmora_builtin_sdk_macros::contractimpl;
use velmora_env_common::TryIntoVal;

use crate::xdr::{ScErrorCode, ScErrorType};
use crate::{Host, HostError, Val};

/// The math contract: its version, a checked sum and a clamp.
pub struct Math;

#[contractimpl]
impl Math {
    /// The contract's version.
    pub fn version(_host: &Host) -> Result<u32, HostError> {
        Ok(1)
    }

    /// `a + b`; a sum past `u32::MAX` is the contract's own error.
    pub fn add(host: &Host, a: u32, b: u32) -> Result<u32, HostError> {
        a.checked_add(b).ok_or_else(|| {
            host.err(
                ScErrorType::Contract,
                ScErrorCode::ArithDomain,
                "sum does not fit in a u32",
                &[Val::from_u32(a), Val::from_u32(b)],
            )
        })
    }

    /// `x` limited to `lo..=hi`.
    pub fn clamp(host: &Host, x: i32, lo: i32, hi: i32) -> Result<i32, HostError> {
        if lo > hi {
            return Err(host.err(
                ScErrorType::Contract,
                ScErrorCode::InvalidInput,
                "lower bound above upper bound",
                &[Val::from_i32(lo), Val::from_i32(hi)],
            ));
        }
        Ok(x.clamp(lo, hi))
    }
}
