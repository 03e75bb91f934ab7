//! Enums that derive `ContractType`, converted and compared by this host.
//!
//! An enum value travels as a vector: the symbol of its variant's name, then
//! the value of the variant's one field, if it has one.

use core::cmp::Ordering;

use velmora_builtin_sdk_macros::contracttype;
use velmora_env_common::{Compare, Symbol, TryFromVal, TryIntoVal, Val, VecObject};

use super::support::{expect_error, expect_orders, round_trip};
use crate::xdr::{ScErrorCode, ScErrorType};
use crate::{Host, HostError};

#[contracttype]
#[derive(Clone, Debug, PartialEq)]
struct Point {
    y: i32,
    x: i32,
}

/// Declared out of name order, so that positions and name order disagree.
#[contracttype]
#[derive(Clone, Debug, PartialEq)]
enum Shape {
    Zero,
    Circle(u32),
    Alpha,
    Dot(Point),
    Maybe(Option<u64>),
}

/// No variants at all.
#[contracttype]
#[derive(Debug)]
enum Never {}

/// Variants without fields, written three ways.
#[contracttype]
#[derive(Clone, Debug, PartialEq)]
enum Hollow {
    Parens(),
    Braces {},
    Bare,
}

/// The second name is longer than any symbol this host makes.
#[contracttype]
#[derive(Clone, Debug, PartialEq)]
enum Naming {
    Short,
    NameLongerThanTheSixtyFourBytesThatTheHostAllowsForTheTextOfOneSymbol,
}

#[contracttype]
#[derive(Clone, Debug, PartialEq)]
enum Holder {
    Holds(Naming),
}

/// The vector a value travels as: its variant's name and its other elements.
fn elements(host: &Host, val: Val) -> Result<(String, Vec<Val>), HostError> {
    let vec = VecObject::try_from(val)?;
    let mut elems = Vec::new();
    for i in 0..host.vec_len(vec)? {
        elems.push(host.vec_get(vec, i)?);
    }
    let name = host.symbol_text(Symbol::try_from(elems.remove(0))?)?;
    Ok((name, elems))
}

fn vector(host: &Host, elems: &[Val]) -> Result<Val, HostError> {
    Ok(host.vec_new_from_slice(elems)?.to_val())
}

fn symbol(host: &Host, text: &str) -> Result<Val, HostError> {
    Ok(host.symbol_new(text)?.to_val())
}

#[test]
fn every_variant_round_trips_as_its_name_and_its_field() -> Result<(), HostError> {
    let host = Host::new();
    let point = Point { y: -1, x: 2 };
    let point_val: Val = point.try_into_val(&host)?;
    let cases = [
        (Shape::Zero, "Zero", vec![]),
        (Shape::Circle(5), "Circle", vec![Val::from_u32(5)]),
        (Shape::Alpha, "Alpha", vec![]),
        (Shape::Maybe(None), "Maybe", vec![Val::VOID.to_val()]),
        (Shape::Maybe(Some(8)), "Maybe", vec![Val::from_u64(8)]),
        (Shape::Dot(point), "Dot", vec![point_val]),
    ];
    for (value, name, fields) in cases {
        let (val, back) = round_trip(&host, &value)?;
        assert_eq!(back, value);
        let (found_name, found_fields) = elements(&host, val)?;
        assert_eq!(found_name, name);
        // A struct field is a new map each time; compare it by content.
        assert_eq!(found_fields.len(), fields.len());
        for (found, expected) in found_fields.iter().zip(&fields) {
            assert_eq!(host.compare(found, expected)?, Ordering::Equal, "{value:?}");
        }
    }
    Ok(())
}

#[test]
fn decoding_goes_by_the_name_not_the_position() -> Result<(), HostError> {
    let host = Host::new();
    let alpha = vector(&host, &[symbol(&host, "Alpha")?])?;
    assert_eq!(Shape::try_from_val(&host, &alpha)?, Shape::Alpha);
    let circle = host.vec_new_from_slice(&[symbol(&host, "Circle")?, Val::from_u32(3)])?;
    assert_eq!(Shape::try_from_val(&host, &circle)?, Shape::Circle(3));
    Ok(())
}

#[test]
fn discriminant_sym_names_the_variant() -> Result<(), crate::Error> {
    let host = Host::new();
    let sym = Shape::Dot(Point { y: 0, x: 0 }).discriminant_sym(&host)?;
    assert_eq!(host.symbol_text(sym).unwrap(), "Dot");
    assert_eq!(
        host.symbol_text(Shape::Zero.discriminant_sym(&host)?)
            .unwrap(),
        "Zero"
    );
    Ok(())
}

#[test]
fn different_variants_are_ordered_by_their_names() -> Result<(), HostError> {
    let host = Host::new();
    let cases = [
        // Declared first, named last.
        (Shape::Zero, Shape::Alpha, Ordering::Greater),
        (Shape::Alpha, Shape::Zero, Ordering::Less),
        // The field plays no part between different variants.
        (Shape::Circle(0), Shape::Alpha, Ordering::Greater),
        (
            Shape::Circle(u32::MAX),
            Shape::Dot(Point { y: 0, x: 0 }),
            Ordering::Less,
        ),
        (Shape::Maybe(None), Shape::Circle(1), Ordering::Greater),
    ];
    expect_orders(&host, cases)
}

#[test]
fn the_same_variant_compares_its_fields() -> Result<(), HostError> {
    let host = Host::new();
    let cases = [
        (Shape::Zero, Shape::Zero, Ordering::Equal),
        (Shape::Circle(1), Shape::Circle(2), Ordering::Less),
        (Shape::Circle(2), Shape::Circle(2), Ordering::Equal),
        (Shape::Maybe(Some(0)), Shape::Maybe(None), Ordering::Greater),
        // Point compares `x` before `y`.
        (
            Shape::Dot(Point { y: 9, x: 1 }),
            Shape::Dot(Point { y: 0, x: 2 }),
            Ordering::Less,
        ),
    ];
    expect_orders(&host, cases)
}

#[test]
fn variants_written_with_empty_delimiters_round_trip() -> Result<(), HostError> {
    let host = Host::new();
    for value in [Hollow::Parens(), Hollow::Braces {}, Hollow::Bare] {
        let (val, back) = round_trip(&host, &value)?;
        assert_eq!(back, value);
        assert_eq!(elements(&host, val)?.1, []);
        assert_eq!(host.compare(&value, &value)?, Ordering::Equal);
    }
    assert_eq!(
        host.compare(&Hollow::Parens(), &Hollow::Braces {})?,
        Ordering::Greater
    );
    assert_eq!(
        host.compare(&Hollow::Bare, &Hollow::Braces {})?,
        Ordering::Less
    );
    Ok(())
}

#[test]
fn an_enum_without_variants_decodes_nothing() -> Result<(), HostError> {
    let host = Host::new();
    let named = vector(&host, &[symbol(&host, "Anything")?])?;
    expect_error(
        Never::try_from_val(&host, &named),
        ScErrorType::Value,
        ScErrorCode::UnexpectedType,
    );
    Ok(())
}

#[test]
fn every_malformed_value_fails_to_decode() -> Result<(), HostError> {
    let host = Host::new();
    let circle = symbol(&host, "Circle")?;
    let dot = symbol(&host, "Dot")?;
    let map = host.map_new(&[("Circle", Val::from_u32(1))])?.to_val();
    let cases = [
        (
            "not a vector",
            Val::from_u32(1),
            ScErrorType::Value,
            ScErrorCode::UnexpectedType,
        ),
        (
            "a map",
            map,
            ScErrorType::Value,
            ScErrorCode::UnexpectedType,
        ),
        (
            "no such vector",
            VecObject::from_handle(4040).to_val(),
            ScErrorType::Object,
            ScErrorCode::InvalidInput,
        ),
        (
            "no element 0",
            vector(&host, &[])?,
            ScErrorType::Object,
            ScErrorCode::IndexBounds,
        ),
        (
            "element 0 not a symbol",
            vector(&host, &[Val::from_u32(0)])?,
            ScErrorType::Value,
            ScErrorCode::UnexpectedType,
        ),
        (
            "an unknown name",
            vector(&host, &[symbol(&host, "Square")?])?,
            ScErrorType::Value,
            ScErrorCode::UnexpectedType,
        ),
        (
            "a name in another case",
            vector(&host, &[symbol(&host, "alpha")?])?,
            ScErrorType::Value,
            ScErrorCode::UnexpectedType,
        ),
        (
            "no element 1",
            vector(&host, &[circle])?,
            ScErrorType::Object,
            ScErrorCode::IndexBounds,
        ),
        (
            "element 1 of another type",
            vector(&host, &[circle, Val::from_bool(true)])?,
            ScErrorType::Value,
            ScErrorCode::UnexpectedType,
        ),
        (
            "element 1 a malformed struct",
            vector(&host, &[dot, map])?,
            ScErrorType::Object,
            ScErrorCode::UnexpectedSize,
        ),
    ];
    for (what, val, error_type, code) in cases {
        let decoded = Shape::try_from_val(&host, &val);
        assert!(decoded.is_err(), "{what}: decoded {decoded:?}");
        let e = decoded.unwrap_err();
        assert!(
            e.is(error_type, code),
            "{what}: expected ({error_type:?}, {code:?}), got {e}"
        );
    }
    // The vector object form fails the same way before any element is read.
    expect_error(
        Shape::try_from_val(&host, &VecObject::from_handle(4040)),
        ScErrorType::Object,
        ScErrorCode::InvalidInput,
    );
    Ok(())
}

#[test]
fn a_name_that_makes_no_symbol_fails_to_encode_and_compare() {
    let host = Host::new();
    let long = Naming::NameLongerThanTheSixtyFourBytesThatTheHostAllowsForTheTextOfOneSymbol;
    let encoded: Result<Val, HostError> = long.try_into_val(&host);
    expect_error(encoded, ScErrorType::Value, ScErrorCode::ExceededLimit);
    expect_error(
        host.compare(&Naming::Short, &long),
        ScErrorType::Value,
        ScErrorCode::ExceededLimit,
    );
    let sym = long.discriminant_sym(&host);
    assert_eq!(
        sym.map(|_| ()),
        Err(crate::Error::from_type_and_code(
            ScErrorType::Value,
            ScErrorCode::ExceededLimit
        ))
    );
    // The same variant on both sides needs no symbol.
    assert_eq!(host.compare(&long, &long).unwrap(), Ordering::Equal);
}

#[test]
fn a_field_that_makes_no_value_fails_to_encode() {
    let host = Host::new();
    let holder = Holder::Holds(
        Naming::NameLongerThanTheSixtyFourBytesThatTheHostAllowsForTheTextOfOneSymbol,
    );
    let encoded: Result<Val, HostError> = holder.try_into_val(&host);
    expect_error(encoded, ScErrorType::Value, ScErrorCode::ExceededLimit);
}
