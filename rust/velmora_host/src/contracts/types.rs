//! Contract types: Rust values that travel through the host as host values.

use velmora_builtin_sdk_macros::contracttype;
use velmora_env_common::TryIntoVal;

use crate::Symbol;

/// What a payment is made in. On the host an asset is a vector whose first
/// element is the variant's name: `[Native]` or `[Token, usdc]`.
#[contracttype]
#[derive(Copy, Clone, Debug, PartialEq, Eq)]
pub enum Asset {
    /// The host's own currency.
    Native,
    /// A token, named by its symbol.
    Token(Symbol),
}

/// A payment. On the host it is a map keyed by the field names in byte
/// order, `{amount: .., asset: .., to: ..}`, whatever the declaration order.
#[contracttype]
#[derive(Copy, Clone, Debug, PartialEq, Eq)]
pub struct Payment {
    /// Who receives the payment.
    pub to: Symbol,
    /// How much, in the asset's smallest unit.
    pub amount: u64,
    /// What the payment is made in.
    pub asset: Asset,
}
