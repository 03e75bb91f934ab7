//! Identifiers that only the compiler can write, and identifiers of the
//! compiler's newest Unicode version, through all three macros.
//!
//! A `macro_rules!` that declares contract types and a contract hands the
//! macros `$crate` wherever its body names the crate; it must come back as
//! the compiler's own token, resolving where the macro was defined. Letters
//! added to Unicode after 15.0 must be as good as any other identifier.

use core::cmp::Ordering;

use velmora_env_common::{Compare, TryFromVal, Val};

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

#[test]
fn types_declared_by_a_macro_with_crate_paths_round_trip() -> Result<(), HostError> {
    let host = Host::new();
    let entry = Entry {
        owner: host.symbol_new("alice")?,
        amount: 12,
        kind: Kind::Tagged(host.symbol_new("gold")?),
    };
    // Every round trip here names its type: while the type is still unknown,
    // the host's conversions of `Option<T>` for any `T` can send the trait
    // solver into an overflow, depending on the order in which it meets them.
    let (_, back) = round_trip::<Entry>(&host, &entry)?;
    assert_eq!(back, entry);
    let (_, back) = round_trip::<Kind>(&host, &Kind::Plain)?;
    assert_eq!(back, Kind::Plain);
    Ok(())
}

#[test]
fn a_contract_declared_by_a_macro_with_crate_paths_dispatches() -> Result<(), HostError> {
    let host = Host::new();
    let alice = host.symbol_new("alice")?.to_val();
    let entry_fn = host.symbol_new("entry")?;
    let made = Ledger.call(&entry_fn, &host, &[alice, Val::from_u64(30)])?;
    let expected = Entry {
        owner: host.symbol_new("alice")?,
        amount: 30,
        kind: Kind::Tagged(host.symbol_new("tag")?),
    };
    assert_eq!(Entry::try_from_val(&host, &made)?, expected);
    assert_eq!(
        Ledger.call(&host.symbol_new("amount_of")?, &host, &[made])?,
        Val::from_u64(30)
    );
    expect_error(
        Ledger.call(&entry_fn, &host, &[alice]),
        ScErrorType::Context,
        ScErrorCode::UnexpectedSize,
    );
    Ok(())
}

// Names with letters that Unicode added after 15.0: Garay small letters
// (𐵰 U+10D70, 𐵱 U+10D71, 16.0) for a field, Ol Onal letters (𞗐 U+1E5D0,
// 𞗑 U+1E5D1, 16.0) for a variant, Kirat Rai letters (𖵀 U+16D40, 𖵁 U+16D41,
// 16.0) for a method, and ideographs of CJK extension I (𮯰 U+2EBF0, 𮯱
// U+2EBF1, 15.1) for a type, a parameter and a local variable that continues
// with the katakana middle dot (・ U+30FB, an identifier character since 15.1).
mod unicode {
    use velmora_builtin_sdk_macros::{contractimpl, contracttype};
    use velmora_env_common::TryIntoVal;

    use crate::{Host, HostError};

    #[contracttype]
    #[derive(Clone, Debug, PartialEq)]
    pub struct 𮯰Note {
        pub amount: u64,
    }

    /// Declared before `plain`, ordered after it: its name's first byte is 0xF0.
    #[contracttype]
    #[derive(Clone, Debug, PartialEq)]
    pub struct Letters {
        pub 𐵰𐵱: u32,
        pub plain: u32,
    }

    #[contracttype]
    #[derive(Clone, Debug, PartialEq)]
    pub enum Choice {
        𞗐𞗑(u32),
        Plain,
    }

    pub struct Notes;

    #[contractimpl]
    impl Notes {
        pub fn note(_host: &Host, 𮯰: u64) -> Result<𮯰Note, HostError> {
            let 𮯰・𮯱 = 𮯰 * 2;
            Ok(𮯰Note {
                amount: 𮯰・𮯱
            })
        }

        pub fn 𖵀𖵁(_host: &Host, note: 𮯰Note) -> Result<u64, HostError> {
            Ok(note.amount + 1)
        }
    }
}

use unicode::{𮯰Note, Choice, Letters, Notes};

/// A block with a method of Unicode 16.0 letters dispatches the others by
/// name and keeps that one callable.
#[test]
fn unicode_names_of_types_parameters_and_locals_round_trip_and_dispatch() -> Result<(), HostError> {
    let host = Host::new();
    let (_, back) = round_trip::<𮯰Note>(&host, &𮯰Note { amount: 5 })?;
    assert_eq!(back, 𮯰Note { amount: 5 });
    let made = Notes.call(&host.symbol_new("note")?, &host, &[Val::from_u64(21)])?;
    assert_eq!(𮯰Note::try_from_val(&host, &made)?, 𮯰Note { amount: 42 });
    assert_eq!(Notes::𖵀𖵁(&host, 𮯰Note { amount: 1 })?, 2);
    Ok(())
}

/// Field and variant names become host symbols, which this host makes of
/// ASCII text only: the code compiles (it names the field and the variant),
/// orders the field names by their bytes, and every conversion that needs the
/// symbol ends in the host's refusal of it.
#[test]
fn unicode_field_and_variant_names_compile_and_reach_the_host() -> Result<(), HostError> {
    let host = Host::new();
    let a = Letters {
        𐵰𐵱: 1, plain: 2
    };
    let b = Letters {
        𐵰𐵱: 2, plain: 1
    };
    assert_eq!(host.compare(&a, &b)?, Ordering::Greater);
    assert_eq!(
        host.compare(&Choice::𞗐𞗑(1), &Choice::𞗐𞗑(2))?,
        Ordering::Less
    );
    let (_, back) = round_trip::<Choice>(&host, &Choice::Plain)?;
    assert_eq!(back, Choice::Plain);
    expect_error(
        round_trip::<Letters>(&host, &a),
        ScErrorType::Value,
        ScErrorCode::InvalidInput,
    );
    expect_error(
        round_trip::<Choice>(&host, &Choice::𞗐𞗑(7)),
        ScErrorType::Value,
        ScErrorCode::InvalidInput,
    );
    // Two variants are ordered by the symbols of their names.
    expect_error(
        host.compare(&Choice::Plain, &Choice::𞗐𞗑(0)),
        ScErrorType::Value,
        ScErrorCode::InvalidInput,
    );
    Ok(())
}
