//! A contract over contract types: its arguments and results are
//! [`Payment`]s and [`Asset`]s, converted from and to host values by the code
//! that `#[contracttype]` generates.

use velmora_builtin_sdk_macros::contractimpl;
use velmora_env_common::{Compare, TryIntoVal};

use super::types::{Asset, Payment};
use crate::xdr::{ScErrorCode, ScErrorType};
use crate::{Host, HostError};

/// The payments contract: fees, splits and asset order.
pub struct Payments;

#[contractimpl]
impl Payments {
    /// The fee for a payment: 1 for the native asset, one per mille of the
    /// amount (at least 1) for a token.
    pub fn fee(_host: &Host, payment: Payment) -> Result<u64, HostError> {
        Ok(match payment.asset {
            Asset::Native => 1,
            Asset::Token(_) => (payment.amount / 1000).max(1),
        })
    }

    /// One of `parts` equal shares of a payment, the remainder dropped.
    pub fn split(host: &Host, payment: Payment, parts: u32) -> Result<Payment, HostError> {
        if parts == 0 {
            return Err(host.err(
                ScErrorType::Contract,
                ScErrorCode::InvalidInput,
                "cannot split into zero parts",
                &[],
            ));
        }
        Ok(Payment {
            amount: payment.amount / u64::from(parts),
            ..payment
        })
    }

    /// The payment's asset.
    pub fn asset_of(_host: &Host, payment: Payment) -> Result<Asset, HostError> {
        Ok(payment.asset)
    }

    /// -1, 0 or 1 as `a` sorts before, with or after `b` in the host's order,
    /// where different variants sort by their names.
    pub fn order(host: &Host, a: Asset, b: Asset) -> Result<i32, HostError> {
        Ok(host.compare(&a, &b)? as i32)
    }
}
