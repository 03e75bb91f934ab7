//! The host's own operations: maps, symbols, vectors, errors, conversions
//! and ordering, each through its public entry.

use core::cmp::Ordering;

use velmora_env_common::{
    Compare, EnvBase, MapObject, Symbol, TryFromVal, TryIntoVal, Val, VecObject,
};

use crate::builtin_contracts::base_types::Vec as HostVec;
use crate::xdr::{ScErrorCode, ScErrorType};
use crate::{Error, Host, HostError, MAX_DEPTH, MAX_SYMBOL_LEN};

fn assert_err<T: core::fmt::Debug>(
    result: Result<T, HostError>,
    ty: ScErrorType,
    code: ScErrorCode,
    what: &str,
) {
    let err = result.expect_err(what);
    assert!(err.is(ty, code), "{what}: got {err}");
}

mod maps {
    use super::*;

    fn ab_map(host: &Host) -> MapObject {
        host.map_new_from_slices(&["a", "b"], &[Val::from_u32(1), Val::from_u32(2)])
            .unwrap()
    }

    #[test]
    fn keys_are_kept_in_byte_order_whatever_the_given_order() {
        let host = Host::new();
        let keys = ["b", "a1", "_c", "B", "a_", "a"];
        let vals: std::vec::Vec<Val> = (0..6).map(Val::from_u32).collect();
        let map = host.map_new_from_slices(&keys, &vals).unwrap();
        assert_eq!(
            host.map_keys(map).unwrap(),
            ["B", "_c", "a", "a1", "a_", "b"]
        );
        // Each value still belongs to its own key.
        assert_eq!(host.map_get(map, "b").unwrap(), Val::from_u32(0));
        assert_eq!(host.map_get(map, "a").unwrap(), Val::from_u32(5));
        assert_err(
            host.map_get(map, "c"),
            ScErrorType::Object,
            ScErrorCode::MissingValue,
            "absent key",
        );
    }

    #[test]
    fn making_a_map_refuses_bad_keys() {
        let host = Host::new();
        let one = [Val::from_u32(1)];
        let two = [Val::from_u32(1), Val::from_u32(2)];
        assert_err(
            host.map_new_from_slices(&["a", "a"], &two),
            ScErrorType::Object,
            ScErrorCode::ExistingValue,
            "twice",
        );
        assert_err(
            host.map_new_from_slices(&["a", "b"], &one),
            ScErrorType::Object,
            ScErrorCode::UnexpectedSize,
            "lengths",
        );
        assert_err(
            host.map_new_from_slices(&["r#type"], &one),
            ScErrorType::Value,
            ScErrorCode::InvalidInput,
            "key text",
        );
        assert_err(
            host.map_new_from_slices(&["a"], &[MapObject::from_handle(7).to_val()]),
            ScErrorType::Object,
            ScErrorCode::InvalidInput,
            "dangling value",
        );
        let empty = host.map_new_from_slices(&[], &[]).unwrap();
        assert_eq!(host.map_len(empty).unwrap(), 0);
    }

    #[test]
    fn unpacking_fills_values_in_the_requested_order() {
        let host = Host::new();
        let map = ab_map(&host);
        let mut vals = [Val::VOID.to_val(); 2];
        host.map_unpack_to_slice(map, &["b", "a"], &mut vals)
            .unwrap();
        assert_eq!(vals, [Val::from_u32(2), Val::from_u32(1)]);
        let mut none: [Val; 0] = [];
        let empty = host.map_new_from_slices(&[], &[]).unwrap();
        host.map_unpack_to_slice(empty, &[], &mut none).unwrap();
    }

    #[test]
    fn unpacking_keys_that_differ_from_the_map_is_an_error() {
        let host = Host::new();
        let map = ab_map(&host);
        let cases: [(&str, &[&str], ScErrorCode); 5] = [
            ("fewer keys", &["a"], ScErrorCode::UnexpectedSize),
            ("more keys", &["a", "b", "c"], ScErrorCode::UnexpectedSize),
            ("one key differs", &["a", "c"], ScErrorCode::MissingValue),
            ("a key asked twice", &["a", "a"], ScErrorCode::MissingValue),
            ("case differs", &["A", "b"], ScErrorCode::MissingValue),
        ];
        for (what, keys, code) in cases {
            let mut vals = vec![Val::VOID.to_val(); keys.len()];
            let result = host.map_unpack_to_slice(map, keys, &mut vals);
            assert_err(result, ScErrorType::Object, code, what);
        }
        let mut short = [Val::VOID.to_val(); 1];
        let result = host.map_unpack_to_slice(map, &["a", "b"], &mut short);
        assert_err(
            result,
            ScErrorType::Object,
            ScErrorCode::UnexpectedSize,
            "value slice too short",
        );
        let mut vals = [Val::VOID.to_val(); 2];
        let result = host.map_unpack_to_slice(MapObject::from_handle(50), &["a", "b"], &mut vals);
        assert_err(
            result,
            ScErrorType::Object,
            ScErrorCode::InvalidInput,
            "no such map",
        );
    }
}

mod symbols {
    use super::*;

    #[test]
    fn equal_texts_give_equal_handles() {
        let host = Host::new();
        let a = host.symbol_new("transfer").unwrap();
        assert_eq!(Symbol::try_from_val(&host, &"transfer"), Ok(a));
        assert_ne!(host.symbol_new("Transfer").unwrap(), a);
        assert_eq!(host.symbol_text(a).unwrap(), "transfer");
    }

    #[test]
    fn symbols_order_by_their_bytes_not_their_handles() {
        let host = Host::new();
        // Made in reverse, so handle order is the opposite of text order.
        let texts = ["b", "a_", "a1", "a", "_c", "B"];
        let syms: std::vec::Vec<Symbol> =
            texts.iter().map(|t| host.symbol_new(t).unwrap()).collect();
        for pair in syms.windows(2) {
            assert_eq!(host.compare(&pair[0], &pair[1]).unwrap(), Ordering::Greater);
            assert_eq!(
                host.compare(&pair[0].to_val(), &pair[1].to_val()).unwrap(),
                Ordering::Greater
            );
        }
        assert_eq!(host.compare(&syms[0], &syms[0]).unwrap(), Ordering::Equal);
        // A prefix comes first.
        let ab = host.symbol_new("ab").unwrap();
        assert_eq!(host.compare(&syms[3], &ab).unwrap(), Ordering::Less);
    }

    #[test]
    fn invalid_texts_are_refused_with_a_code() {
        let host = Host::new();
        let long = "x".repeat(MAX_SYMBOL_LEN + 1);
        let invalid = Error::from_type_and_code(ScErrorType::Value, ScErrorCode::InvalidInput);
        let too_long = Error::from_type_and_code(ScErrorType::Value, ScErrorCode::ExceededLimit);
        let cases = [
            ("", invalid),
            ("r#match", invalid),
            ("a b", invalid),
            ("café", invalid),
            (long.as_str(), too_long),
        ];
        for (text, expected) in cases {
            assert_eq!(
                Symbol::try_from_val(&host, &text),
                Err(expected),
                "{text:?}"
            );
            assert_eq!(
                host.symbol_new(text).unwrap_err().error(),
                expected,
                "{text:?}"
            );
        }
        assert!(host.symbol_new(&"x".repeat(MAX_SYMBOL_LEN)).is_ok());
        assert!(host.symbol_new("0").is_ok());
    }

    #[test]
    fn index_in_strs_finds_the_first_equal_name_or_the_end() {
        let host = Host::new();
        let sub = host.symbol_new("sub").unwrap();
        let index = |names: &[&str]| u32::from(host.symbol_index_in_strs(sub, names).unwrap());
        assert_eq!(index(&["add", "sub", "sub"]), 1);
        assert_eq!(index(&["add", "Sub"]), 2);
        assert_eq!(index(&[]), 0);
        let forged = Symbol::from_handle(1000);
        assert_err(
            host.symbol_index_in_strs(forged, &["sub"]),
            ScErrorType::Value,
            ScErrorCode::InvalidInput,
            "forged",
        );
    }
}

mod vectors {
    use super::*;

    #[test]
    fn get_converts_the_element_or_fails() {
        let host = Host::new();
        let sym = host.symbol_new("x").unwrap();
        let vec = HostVec::from_slice(&host, &[sym.to_val(), Val::from_u32(3)]).unwrap();
        assert_eq!(vec.len(), 2);
        assert_eq!(vec.get::<Symbol>(0).unwrap(), sym);
        assert_eq!(vec.get::<u32>(1).unwrap(), 3);
        assert_err(
            vec.get::<u32>(0),
            ScErrorType::Value,
            ScErrorCode::UnexpectedType,
            "symbol as u32",
        );
        let err = vec.get::<Val>(2).unwrap_err();
        assert!(
            err.is(ScErrorType::Object, ScErrorCode::IndexBounds),
            "{err}"
        );
        assert_eq!(err.args(), [vec.to_object().to_val(), Val::from_u32(2)]);
        assert_err(
            vec.get::<Val>(u32::MAX),
            ScErrorType::Object,
            ScErrorCode::IndexBounds,
            "far past the end",
        );
    }

    #[test]
    fn the_view_refuses_handles_this_host_did_not_make() {
        let host = Host::new();
        let map = host.map_new_from_slices(&[], &[]).unwrap();
        // A map's handle read as a vector's: the store knows the object's kind.
        let disguised = VecObject::from_handle(map.handle());
        assert_err(
            HostVec::try_from_val(&host, &disguised),
            ScErrorType::Object,
            ScErrorCode::InvalidInput,
            "a map",
        );
        let other = Host::new();
        let foreign = other.vec_new_from_slice(&[]).unwrap();
        assert_err(
            HostVec::try_from_val(&host, &VecObject::from_handle(foreign.handle() + 1)),
            ScErrorType::Object,
            ScErrorCode::InvalidInput,
            "unknown",
        );
    }

    #[test]
    fn nesting_is_limited() {
        let host = Host::new();
        let mut val = Val::from_u32(0);
        for _ in 0..MAX_DEPTH {
            val = host.vec_new_from_slice(&[val]).unwrap().to_val();
        }
        assert_err(
            host.vec_new_from_slice(&[val]),
            ScErrorType::Object,
            ScErrorCode::ExceededLimit,
            "vector",
        );
        assert_err(
            host.map_new_from_slices(&["k"], &[val]),
            ScErrorType::Object,
            ScErrorCode::ExceededLimit,
            "map",
        );
        assert_eq!(host.compare(&val, &val).unwrap(), Ordering::Equal);
    }
}

mod errors {
    use super::*;
    use velmora_env_common::ConversionError;

    #[test]
    fn err_keeps_type_code_message_and_values() {
        let host = Host::new();
        let func = host.symbol_new("f").unwrap();
        let err = host.err(
            ScErrorType::Context,
            ScErrorCode::MissingValue,
            "function does not exist",
            &[(&func).into()],
        );
        assert_eq!(
            err.error(),
            Error::from_type_and_code(ScErrorType::Context, ScErrorCode::MissingValue)
        );
        assert_eq!(err.message(), "function does not exist");
        assert_eq!(err.args(), [func.to_val()]);
        assert_eq!(
            host.render_error(&err),
            "Context, MissingValue: function does not exist [f]"
        );
    }

    #[test]
    fn small_errors_convert_under_question_mark() {
        fn conversion() -> Result<(), HostError> {
            Err(ConversionError)?
        }
        fn code() -> Result<(), HostError> {
            Err(Error::from_type_and_code(
                ScErrorType::Value,
                ScErrorCode::InvalidInput,
            ))?
        }
        assert!(conversion()
            .unwrap_err()
            .is(ScErrorType::Value, ScErrorCode::UnexpectedType));
        let err = code().unwrap_err();
        assert!(err.is(ScErrorType::Value, ScErrorCode::InvalidInput));
        assert_eq!(err.message(), "invalid input");
    }
}

mod conversions {
    use super::*;

    fn round_trip<T>(host: &Host, value: T) -> T
    where
        T: TryFromVal<Host, Val, Error = HostError>,
        Val: TryFromVal<Host, T, Error = HostError>,
    {
        let val: Val = value.try_into_val(host).unwrap();
        val.try_into_val(host).unwrap()
    }

    #[test]
    fn rust_values_round_trip() {
        let host = Host::new();
        // The type is named at each call: with an open type the generic tuple
        // and option conversions send the trait solver into an endless search.
        assert_eq!(round_trip::<u32>(&host, u32::MAX), u32::MAX);
        assert_eq!(round_trip::<i32>(&host, i32::MIN), i32::MIN);
        assert_eq!(round_trip::<u64>(&host, u64::MAX), u64::MAX);
        assert!(round_trip::<bool>(&host, true));
        round_trip::<()>(&host, ());
        assert_eq!(round_trip::<Option<u32>>(&host, Some(4)), Some(4));
        assert_eq!(round_trip::<Option<u32>>(&host, None), None);
        let sym = host.symbol_new("s").unwrap();
        let four = (sym, -1, false, 9);
        assert_eq!(round_trip::<(Symbol, i32, bool, u64)>(&host, four), four);
        assert_eq!(round_trip::<(u32,)>(&host, (7,)), (7,));
    }

    #[test]
    fn values_of_another_kind_or_size_are_refused() {
        let host = Host::new();
        let pair = host
            .vec_new_from_slice(&[Val::from_u32(1), Val::from_u32(2)])
            .unwrap()
            .to_val();
        let unexpected = ScErrorCode::UnexpectedType;
        assert_err(
            u32::try_from_val(&host, &Val::from_i32(1)),
            ScErrorType::Value,
            unexpected,
            "i32 as u32",
        );
        assert_err(
            u64::try_from_val(&host, &Val::from_u32(1)),
            ScErrorType::Value,
            unexpected,
            "u32 as u64",
        );
        assert_err(
            bool::try_from_val(&host, &Val::VOID.to_val()),
            ScErrorType::Value,
            unexpected,
            "void as bool",
        );
        assert_err(
            <()>::try_from_val(&host, &Val::from_bool(false)),
            ScErrorType::Value,
            unexpected,
            "bool as void",
        );
        assert_err(
            Symbol::try_from_val(&host, &pair),
            ScErrorType::Value,
            unexpected,
            "vector as symbol",
        );
        assert_err(
            MapObject::try_from_val(&host, &pair),
            ScErrorType::Value,
            unexpected,
            "vector as map",
        );
        assert_err(
            <(u32,)>::try_from_val(&host, &pair),
            ScErrorType::Value,
            ScErrorCode::UnexpectedSize,
            "2 as 1",
        );
        assert_err(
            <(u32, bool)>::try_from_val(&host, &pair),
            ScErrorType::Value,
            unexpected,
            "element kind",
        );
        assert_err(
            Option::<u32>::try_from_val(&host, &Val::from_bool(true)),
            ScErrorType::Value,
            unexpected,
            "option",
        );
        assert_err(
            Symbol::try_from_val(&host, &Symbol::from_handle(3).to_val()),
            ScErrorType::Value,
            ScErrorCode::InvalidInput,
            "forged",
        );
    }
}

mod ordering {
    use super::*;

    #[test]
    fn values_order_by_kind_then_content() {
        let host = Host::new();
        let sym = |s: &str| host.symbol_new(s).unwrap().to_val();
        let vec = |e: &[Val]| host.vec_new_from_slice(e).unwrap().to_val();
        let map = |e: &[(&str, Val)]| host.map_new(e).unwrap().to_val();
        // Ascending.
        let vals = [
            Val::VOID.to_val(),
            Val::from_bool(false),
            Val::from_bool(true),
            Val::from_u32(0),
            Val::from_u32(9),
            Val::from_i32(-9),
            Val::from_u64(1),
            sym("a"),
            sym("b"),
            map(&[("a", Val::from_u32(1))]),
            map(&[("a", Val::from_u32(2))]),
            map(&[("a", Val::from_u32(2)), ("b", Val::from_u32(0))]),
            map(&[("b", Val::from_u32(0))]),
            vec(&[]),
            vec(&[sym("a")]),
            vec(&[sym("a"), Val::from_u32(0)]),
            vec(&[sym("b")]),
        ];
        for (i, a) in vals.iter().enumerate() {
            for (j, b) in vals.iter().enumerate() {
                assert_eq!(
                    host.compare(a, b).unwrap(),
                    i.cmp(&j),
                    "{} vs {}",
                    host.render(*a),
                    host.render(*b)
                );
            }
        }
        let copy = vec(&[sym("a"), Val::from_u32(0)]);
        assert_eq!(host.compare(&copy, &vals[15]).unwrap(), Ordering::Equal);
    }

    #[test]
    fn comparing_through_a_handle_that_names_nothing_fails() {
        let host = Host::new();
        let good = host.vec_new_from_slice(&[]).unwrap();
        let bad = VecObject::from_handle(8);
        assert!(host.compare(&good, &bad).is_err());
        assert!(host.compare(&Val::from_u32(1), &bad.to_val()).is_err());
        assert!(host.compare(&Some(Symbol::from_handle(5)), &None).is_ok());
        assert!(host
            .compare(&Some(Symbol::from_handle(5)), &Some(Symbol::from_handle(6)))
            .is_err());
    }
}

mod rendering {
    use super::*;

    #[test]
    fn values_render_with_their_contents() {
        let host = Host::new();
        let to = host.symbol_new("alice").unwrap().to_val();
        let asset = host
            .vec_new_from_slice(&[
                host.symbol_new("Token").unwrap().to_val(),
                Val::from_i32(-2),
            ])
            .unwrap();
        let map = host
            .map_new(&[
                ("to", to),
                ("asset", asset.to_val()),
                ("ok", Val::VOID.to_val()),
            ])
            .unwrap();
        assert_eq!(
            host.render(map.to_val()),
            "{asset: [Token, -2i32], ok: void, to: alice}"
        );
        assert_eq!(host.render(Val::from_u64(5)), "5u64");
        assert_eq!(
            host.render(MapObject::from_handle(77).to_val()),
            "<invalid Map#77>"
        );
    }
}
