//! Identifiers that only the compiler can write, and identifiers of the
//! compiler's newest Unicode version, through all three macros.
//!
//! A `macro_rules!` that declares contract types and a contract hands the
//! macros `$crate` wherever its body names the crate; it must come back as
//! the compiler's own token, resolving where the macro was defined. Letters
//! added to Unicode after 15.0 must be as good as any other identifier.

use velmora_env_common::{TryFromVal, Val};

use super::support::{expect_error, round_trip};
use crate::builtin_contracts::BuiltinContract;
use crate::xdr::{ScErrorCode, ScErrorType};
use crate::{Host, HostError};

/// Declares a struct, an enum and a contract whose field types, parameter
/// types, result types and method bodies name the host through `$crate`.
macro_rules! declare_ledger {
    ($entry:ident, $kind:ident, $contract:ident) => {
        #[velmora_builtin_sdk_macros::contracttype]
        #[derive(Clone, Debug, PartialEq)]
        pub struct $entry {
            pub owner: $crate::Symbol,
            pub amount: u64,
            pub kind: $kind,
        }

        #[velmora_builtin_sdk_macros::contracttype]
        #[derive(Clone, Debug, PartialEq)]
        pub enum $kind {
            Plain,
            Tagged($crate::Symbol),
        }

        pub struct $contract;

        #[velmora_builtin_sdk_macros::contractimpl]
        impl $contract {
            pub fn entry(
                host: &$crate::Host,
                owner: $crate::Symbol,
                amount: u64,
            ) -> Result<$entry, $crate::HostError> {
                let tag: $crate::Symbol = host.symbol_new("tag")?;
                Ok($entry {
                    owner,
                    amount,
                    kind: $kind::Tagged(tag),
                })
            }

            pub fn amount_of(
                _host: &$crate::Host,
                entry: $entry,
            ) -> Result<u64, $crate::HostError> {
                Ok(entry.amount)
            }
        }
    };
}

// The generated code imports `super::*`, so the contract needs a parent module.
mod ledger {
    use velmora_env_common::TryIntoVal;

    declare_ledger!(Entry, Kind, Ledger);
}

use ledger::{Entry, Kind, Ledger};

fn call(
    contract: &dyn BuiltinContract,
    host: &Host,
    name: &str,
    args: &[Val],
) -> Result<Val, HostError> {
    contract.call(&host.symbol_new(name)?, host, args)
}

#[test]
fn types_declared_by_a_macro_with_crate_paths_round_trip() -> Result<(), HostError> {
    let host = Host::new();
    let entry = Entry {
        owner: host.symbol_new("alice")?,
        amount: 12,
        kind: Kind::Tagged(host.symbol_new("gold")?),
    };
    let (_, back) = round_trip(&host, &entry)?;
    assert_eq!(back, entry);
    let (_, back) = round_trip(&host, &Kind::Plain)?;
    assert_eq!(back, Kind::Plain);
    Ok(())
}

#[test]
fn a_contract_declared_by_a_macro_with_crate_paths_dispatches() -> Result<(), HostError> {
    let host = Host::new();
    let alice = host.symbol_new("alice")?.to_val();
    let made = call(&Ledger, &host, "entry", &[alice, Val::from_u64(30)])?;
    let entry = Entry::try_from_val(&host, &made)?;
    let expected = Entry {
        owner: host.symbol_new("alice")?,
        amount: 30,
        kind: Kind::Tagged(host.symbol_new("tag")?),
    };
    assert_eq!(entry, expected);
    assert_eq!(
        call(&Ledger, &host, "amount_of", &[made])?,
        Val::from_u64(30)
    );
    expect_error(
        call(&Ledger, &host, "entry", &[alice]),
        ScErrorType::Context,
        ScErrorCode::UnexpectedSize,
    );
    Ok(())
}
