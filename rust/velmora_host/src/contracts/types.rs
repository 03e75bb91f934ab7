//! Contract types: Rust values that travel through the host as host values.

use velmora_builtin_sdk_macros::contracttype;
use velmora_env_common::TryIntoVal;

use crate::Symbol;

/// What a payment is made in. On the host an asset is a vector whose first
/// element is the variant's name: `[Native]` or `[Token, usdc]`.
#[contracttype]
#[derive(Copy, Clone, Debug, PartialEq, Eq)]
pub enum Asset {
    Native,
    Token(Symbol),
}

/// A payment. On the host it is a map keyed by the field names in byte
/// order, `{amount: .., asset: .., to: ..}`, whatever the declaration order.
#[contracttype]
#[derive(Copy, Clone, Debug, PartialEq, Eq)]
pub struct Payment {
    pub to: Symbol,
    pub amount: u64,
    pub asset: Asset,
}
