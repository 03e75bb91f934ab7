//! Structs that derive `ContractType`, converted and compared by this host.
//!
//! A struct travels as a map keyed by its field names in byte order, so these
//! tests declare fields out of that order and look at the map the host holds.

use core::cmp::Ordering;

use velmora_builtin_sdk_macros::contracttype;
use velmora_env_common::{Compare, MapObject, Symbol, TryFromVal, TryIntoVal, Val};

use super::support::{expect_error, expect_orders, round_trip};
use crate::xdr::{ScErrorCode, ScErrorType};
use crate::{Host, HostError};

/// Byte order puts uppercase before `_`, `_` before lowercase, and a name
/// before any longer name it begins.
#[contracttype]
#[derive(Clone, Debug, PartialEq)]
#[allow(non_snake_case)]
struct Account {
    owner: Symbol,
    balance: u64,
    Zone: u32,
    _flag: bool,
    a1: i32,
    a: Option<u32>,
}

#[contracttype]
#[derive(Clone, Debug, PartialEq)]
struct Ledger {
    entries: u32,
    account: Account,
}

#[contracttype]
#[derive(Clone, Debug, PartialEq)]
struct Unit;

#[contracttype]
#[derive(Clone, Debug, PartialEq)]
struct EmptyBraces {}

#[contracttype]
#[derive(Clone, Debug, PartialEq)]
struct EmptyParens();

#[contracttype]
#[derive(Clone, Debug, PartialEq)]
struct Pair(u32, bool);

/// Eleven positions: the keys "10" and "2" are out of declaration order.
#[contracttype]
#[derive(Clone, Debug, PartialEq)]
struct Wide(u32, u32, u32, u32, u32, u32, u32, u32, u32, u32, u64);

/// Declared `z` first, compared `a` first.
#[contracttype]
#[derive(Clone, Debug, PartialEq)]
struct Ranked {
    z: u32,
    a: u32,
}

#[contracttype]
#[derive(Clone, Debug, PartialEq)]
struct Named {
    name: Symbol,
}

/// The key "r#type" is no valid symbol text for this host.
#[contracttype]
#[derive(Clone, Debug, PartialEq)]
struct Keyword {
    r#type: u32,
}

fn account(host: &Host) -> Result<Account, HostError> {
    Ok(Account {
        owner: host.symbol_new("alice")?,
        balance: 1_000_000,
        Zone: 7,
        _flag: true,
        a1: -3,
        a: Some(4),
    })
}

fn keys_of(host: &Host, val: Val) -> Result<Vec<String>, HostError> {
    host.map_keys(MapObject::try_from(val)?)
}

#[test]
fn a_struct_round_trips_through_a_map_keyed_in_byte_order() -> Result<(), HostError> {
    let host = Host::new();
    let value = account(&host)?;
    let (val, back) = round_trip(&host, &value)?;
    assert_eq!(back, value);
    assert_eq!(
        keys_of(&host, val)?,
        ["Zone", "_flag", "a", "a1", "balance", "owner"]
    );
    let map = MapObject::try_from(val)?;
    assert_eq!(host.map_get(map, "balance")?, Val::from_u64(1_000_000));
    assert_eq!(host.map_get(map, "a1")?, Val::from_i32(-3));
    assert_eq!(host.map_get(map, "owner")?, value.owner.to_val());
    Ok(())
}

#[test]
fn decoding_finds_each_field_by_its_key() -> Result<(), HostError> {
    let host = Host::new();
    let map = host.map_new(&[("z", Val::from_u32(1)), ("a", Val::from_u32(2))])?;
    let from_map = Ranked::try_from_val(&host, &map)?;
    assert_eq!(from_map, Ranked { z: 1, a: 2 });
    let from_val: Ranked = map.to_val().try_into_val(&host)?;
    assert_eq!(from_val, from_map);
    Ok(())
}

#[test]
fn a_struct_field_travels_as_a_nested_map() -> Result<(), HostError> {
    let host = Host::new();
    let value = Ledger {
        entries: 2,
        account: account(&host)?,
    };
    let (val, back) = round_trip(&host, &value)?;
    assert_eq!(back, value);
    assert_eq!(keys_of(&host, val)?, ["account", "entries"]);
    let inner = host.map_get(MapObject::try_from(val)?, "account")?;
    assert_eq!(
        keys_of(&host, inner)?,
        ["Zone", "_flag", "a", "a1", "balance", "owner"]
    );
    Ok(())
}

#[test]
fn structs_without_fields_travel_as_empty_maps() -> Result<(), HostError> {
    let host = Host::new();
    let (val, back) = round_trip(&host, &Unit)?;
    assert_eq!((back, keys_of(&host, val)?), (Unit, vec![]));
    let (val, back) = round_trip(&host, &EmptyBraces {})?;
    assert_eq!((back, keys_of(&host, val)?), (EmptyBraces {}, vec![]));
    let (val, back) = round_trip(&host, &EmptyParens())?;
    assert_eq!((back, keys_of(&host, val)?), (EmptyParens(), vec![]));
    assert_eq!(host.compare(&Unit, &Unit)?, Ordering::Equal);
    Ok(())
}

#[test]
fn tuple_structs_are_keyed_by_position() -> Result<(), HostError> {
    let host = Host::new();
    let (val, back) = round_trip(&host, &Pair(9, false))?;
    assert_eq!(back, Pair(9, false));
    assert_eq!(keys_of(&host, val)?, ["0", "1"]);
    assert_eq!(
        host.map_get(MapObject::try_from(val)?, "1")?,
        Val::from_bool(false)
    );

    let wide = Wide(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10);
    let (val, back) = round_trip(&host, &wide)?;
    assert_eq!(back, wide);
    assert_eq!(
        keys_of(&host, val)?,
        ["0", "1", "10", "2", "3", "4", "5", "6", "7", "8", "9"]
    );
    assert_eq!(
        host.map_get(MapObject::try_from(val)?, "10")?,
        Val::from_u64(10)
    );
    Ok(())
}

#[test]
fn the_first_unequal_field_in_key_order_decides() -> Result<(), HostError> {
    let host = Host::new();
    let cases = [
        // `a` decides although `z` is declared first.
        (
            Ranked { z: 1, a: 2 },
            Ranked { z: 2, a: 1 },
            Ordering::Greater,
        ),
        (Ranked { z: 2, a: 1 }, Ranked { z: 1, a: 2 }, Ordering::Less),
        // `z` decides only when `a` is equal.
        (Ranked { z: 1, a: 5 }, Ranked { z: 2, a: 5 }, Ordering::Less),
        (
            Ranked { z: 3, a: 5 },
            Ranked { z: 3, a: 5 },
            Ordering::Equal,
        ),
    ];
    expect_orders(&host, cases)
}

#[test]
fn fields_compare_with_the_hosts_order_of_their_type() -> Result<(), HostError> {
    let host = Host::new();
    // Symbols compare by text, not by the order in which the host made them.
    let later = Named {
        name: host.symbol_new("zed")?,
    };
    let earlier = Named {
        name: host.symbol_new("abe")?,
    };
    assert_eq!(host.compare(&later, &earlier)?, Ordering::Greater);
    // A nested struct compares field by field too.
    let mut richer = account(&host)?;
    richer.balance += 1;
    let a = Ledger {
        entries: 1,
        account: account(&host)?,
    };
    let b = Ledger {
        entries: 1,
        account: richer,
    };
    assert_eq!(host.compare(&a, &b)?, Ordering::Less);
    Ok(())
}

#[test]
fn a_failed_field_comparison_is_returned() {
    let host = Host::new();
    let stale = Named {
        name: Symbol::from_handle(4040),
    };
    let fresh = Named {
        name: host.symbol_new("fresh").unwrap(),
    };
    expect_error(
        host.compare(&stale, &fresh),
        ScErrorType::Value,
        ScErrorCode::InvalidInput,
    );
}

#[test]
fn a_value_that_is_not_a_matching_map_fails_to_decode() -> Result<(), HostError> {
    let host = Host::new();
    let rank = |z: Val, a: Val| host.map_new(&[("z", z), ("a", a)]);
    let decode = |val: Val| Ranked::try_from_val(&host, &val);

    expect_error(
        decode(Val::from_u32(1)),
        ScErrorType::Value,
        ScErrorCode::UnexpectedType,
    );
    let vector = host.vec_new_from_slice(&[Val::from_u32(1), Val::from_u32(2)])?;
    expect_error(
        decode(vector.to_val()),
        ScErrorType::Value,
        ScErrorCode::UnexpectedType,
    );
    expect_error(
        decode(MapObject::from_handle(4040).to_val()),
        ScErrorType::Object,
        ScErrorCode::InvalidInput,
    );

    let missing = host.map_new(&[("z", Val::from_u32(1))])?;
    expect_error(
        decode(missing.to_val()),
        ScErrorType::Object,
        ScErrorCode::UnexpectedSize,
    );
    let extra = host.map_new(&[
        ("z", Val::from_u32(1)),
        ("a", Val::from_u32(2)),
        ("b", Val::from_u32(3)),
    ])?;
    expect_error(
        decode(extra.to_val()),
        ScErrorType::Object,
        ScErrorCode::UnexpectedSize,
    );
    let renamed = host.map_new(&[("z", Val::from_u32(1)), ("b", Val::from_u32(2))])?;
    expect_error(
        decode(renamed.to_val()),
        ScErrorType::Object,
        ScErrorCode::MissingValue,
    );

    let wrong_kind = rank(Val::from_u32(1), Val::from_bool(true))?;
    expect_error(
        decode(wrong_kind.to_val()),
        ScErrorType::Value,
        ScErrorCode::UnexpectedType,
    );
    let nested_wrong = host.map_new(&[
        ("entries", Val::from_u32(1)),
        ("account", wrong_kind.to_val()),
    ])?;
    expect_error(
        Ledger::try_from_val(&host, &nested_wrong.to_val()),
        ScErrorType::Object,
        ScErrorCode::UnexpectedSize,
    );
    Ok(())
}

#[test]
fn a_key_that_makes_no_symbol_fails_to_encode() {
    let host = Host::new();
    let encoded: Result<Val, HostError> = Keyword { r#type: 1 }.try_into_val(&host);
    expect_error(encoded, ScErrorType::Value, ScErrorCode::InvalidInput);
}
