#![allow(unused_imports)]
// The generated decoders import `TryFromVal` inside impls of `TryFromVal`, where it is already in scope.

//! The code the macros generate, written out by hand token for token, so the
//! host is proved against it before the macros themselves can run: a struct
//! `Pair { b: u32, a: bool }`, an enum with unit and one-field variants
//! declared out of name order, and a function set with 0 to 3 parameters.

use velmora_env_common::TryIntoVal;

use crate::xdr::{ScErrorCode, ScErrorType};
use crate::{Host, HostError};

// #[contracttype] struct Pair { b: u32, a: bool }
#[derive(Debug, PartialEq)]
pub struct Pair {
    b: u32,
    a: bool,
}

impl velmora_env_common::Compare<Pair> for crate::Host {
    type Error = crate::HostError;
    fn compare(&self, a: &Pair, b: &Pair) -> Result<core::cmp::Ordering, crate::HostError> {
        match self.compare(&a.a, &b.a)? {
            core::cmp::Ordering::Equal => (),
            unequal => return Ok(unequal),
        }
        match self.compare(&a.b, &b.b)? {
            core::cmp::Ordering::Equal => (),
            unequal => return Ok(unequal),
        }
        Ok(core::cmp::Ordering::Equal)
    }
}

impl velmora_env_common::TryFromVal<crate::Host, velmora_env_common::MapObject> for Pair {
    type Error = crate::HostError;
    fn try_from_val(
        env: &crate::Host,
        val: &velmora_env_common::MapObject,
    ) -> Result<Self, Self::Error> {
        use velmora_env_common::EnvBase;
        const KEYS: [&'static str; 2] = ["a", "b"];
        let mut vals: [velmora_env_common::Val; 2] = [velmora_env_common::Val::VOID.to_val(); 2];
        env.map_unpack_to_slice(*val, &KEYS, &mut vals)?;
        Ok(Self {
            a: vals[0].try_into_val(env)?,
            b: vals[1].try_into_val(env)?,
        })
    }
}

impl velmora_env_common::TryFromVal<crate::Host, velmora_env_common::Val> for Pair {
    type Error = crate::HostError;
    fn try_from_val(env: &crate::Host, val: &velmora_env_common::Val) -> Result<Self, Self::Error> {
        let obj: velmora_env_common::MapObject = val.try_into()?;
        obj.try_into_val(env)
    }
}

impl velmora_env_common::TryFromVal<crate::Host, Pair> for velmora_env_common::Val {
    type Error = crate::HostError;
    fn try_from_val(env: &crate::Host, val: &Pair) -> Result<Self, Self::Error> {
        use velmora_env_common::EnvBase;
        const KEYS: [&'static str; 2] = ["a", "b"];
        let vals: [velmora_env_common::Val; 2] =
            [val.a.try_into_val(env)?, val.b.try_into_val(env)?];
        Ok(env.map_new_from_slices(&KEYS, &vals)?.into())
    }
}

// #[contracttype] enum Choice { Zeta, Alpha(u32), Mid(Pair) }
#[derive(Debug, PartialEq)]
pub enum Choice {
    Zeta,
    Alpha(u32),
    Mid(Pair),
}

impl Choice {
    fn discriminant_sym(&self, env: &crate::Host) -> Result<crate::Symbol, crate::Error> {
        use velmora_env_common::TryFromVal;
        match self {
            Choice::Zeta => crate::Symbol::try_from_val(env, &"Zeta"),
            Choice::Alpha(_) => crate::Symbol::try_from_val(env, &"Alpha"),
            Choice::Mid(_) => crate::Symbol::try_from_val(env, &"Mid"),
        }
    }
}

impl velmora_env_common::Compare<Choice> for crate::Host {
    type Error = crate::HostError;
    fn compare(&self, a: &Choice, b: &Choice) -> Result<core::cmp::Ordering, crate::HostError> {
        match (a, b) {
            (Choice::Zeta, Choice::Zeta) => Ok(core::cmp::Ordering::Equal),
            (Choice::Alpha(a), Choice::Alpha(b)) => self.compare(a, b),
            (Choice::Mid(a), Choice::Mid(b)) => self.compare(a, b),
            _ => self.compare(&a.discriminant_sym(self)?, &b.discriminant_sym(self)?),
        }
    }
}

impl velmora_env_common::TryFromVal<crate::Host, velmora_env_common::VecObject> for Choice {
    type Error = crate::HostError;
    fn try_from_val(
        env: &crate::Host,
        val: &velmora_env_common::VecObject,
    ) -> Result<Self, Self::Error> {
        use velmora_env_common::{EnvBase, TryFromVal};
        const CASES: &'static [&'static str] = &["Zeta", "Alpha", "Mid"];
        let vec = crate::builtin_contracts::base_types::Vec::try_from_val(env, val)?;
        let discriminant: velmora_env_common::Symbol = vec.get(0)?;
        match u32::from(env.symbol_index_in_strs(discriminant, CASES)?) as usize {
            0 => Ok(Self::Zeta),
            1 => Ok(Self::Alpha(vec.get(1)?)),
            2 => Ok(Self::Mid(vec.get(1)?)),
            _ => Err(velmora_env_common::ConversionError.into()),
        }
    }
}

impl velmora_env_common::TryFromVal<crate::Host, velmora_env_common::Val> for Choice {
    type Error = crate::HostError;
    fn try_from_val(env: &crate::Host, val: &velmora_env_common::Val) -> Result<Self, Self::Error> {
        let obj: velmora_env_common::VecObject = val.try_into()?;
        obj.try_into_val(env)
    }
}

impl velmora_env_common::TryFromVal<crate::Host, Choice> for velmora_env_common::Val {
    type Error = crate::HostError;
    fn try_from_val(
        env: &crate::Host,
        val: &Choice,
    ) -> Result<velmora_env_common::Val, Self::Error> {
        use velmora_env_common::TryFromVal;
        match val {
            Choice::Zeta => Ok((crate::Symbol::try_from_val(env, &"Zeta")?,).try_into_val(env)?),
            Choice::Alpha(x) => Ok((
                crate::Symbol::try_from_val(env, &"Alpha")?,
                crate::Val::try_from_val(env, x)?,
            )
                .try_into_val(env)?),
            Choice::Mid(x) => Ok((
                crate::Symbol::try_from_val(env, &"Mid")?,
                crate::Val::try_from_val(env, x)?,
            )
                .try_into_val(env)?),
        }
    }
}

mod function_set {
    use super::*;

    pub struct Calc;

    // #[contractimpl]
    impl Calc {
        pub fn answer(_host: &Host) -> Result<u32, HostError> {
            Ok(42)
        }

        pub fn neg(host: &Host, x: i32) -> Result<i32, HostError> {
            x.checked_neg().ok_or_else(|| {
                host.err(
                    ScErrorType::Contract,
                    ScErrorCode::ArithDomain,
                    "overflow",
                    &[],
                )
            })
        }

        pub fn sub(host: &Host, a: u32, b: u32) -> Result<u32, HostError> {
            a.checked_sub(b).ok_or_else(|| {
                host.err(
                    ScErrorType::Contract,
                    ScErrorCode::ArithDomain,
                    "underflow",
                    &[],
                )
            })
        }

        pub fn pick(_host: &Host, first: bool, a: Choice, b: Pair) -> Result<Choice, HostError> {
            Ok(if first { a } else { Choice::Mid(b) })
        }
    }

    impl crate::builtin_contracts::BuiltinContract for Calc {
        fn call(
            &self,
            func: &velmora_env_common::Symbol,
            host: &crate::Host,
            args: &[velmora_env_common::Val],
        ) -> Result<velmora_env_common::Val, crate::HostError> {
            use super::*;
            use velmora_env_common::EnvBase;
            const FNS: &'static [&'static str] = &[&"answer", &"neg", &"sub", &"pick"];
            match u32::from(host.symbol_index_in_strs(*func, FNS)?) as usize {
                0usize => {
                    if args.len() == 0usize {
                        Ok(Self::answer(host)?.try_into_val(host)?)
                    } else {
                        Err(host.err(
                            crate::xdr::ScErrorType::Context,
                            crate::xdr::ScErrorCode::UnexpectedSize,
                            "wrong number of args to func",
                            &[func.into()],
                        ))
                    }
                }
                1usize => {
                    if args.len() == 1usize {
                        let arg0: i32 = args
                            .get(0usize)
                            .cloned()
                            .ok_or(velmora_env_common::ConversionError)?
                            .try_into_val(host)?;
                        Ok(Self::neg(host, arg0)?.try_into_val(host)?)
                    } else {
                        Err(host.err(
                            crate::xdr::ScErrorType::Context,
                            crate::xdr::ScErrorCode::UnexpectedSize,
                            "wrong number of args to func",
                            &[func.into()],
                        ))
                    }
                }
                2usize => {
                    if args.len() == 2usize {
                        let arg0: u32 = args
                            .get(0usize)
                            .cloned()
                            .ok_or(velmora_env_common::ConversionError)?
                            .try_into_val(host)?;
                        let arg1: u32 = args
                            .get(1usize)
                            .cloned()
                            .ok_or(velmora_env_common::ConversionError)?
                            .try_into_val(host)?;
                        Ok(Self::sub(host, arg0, arg1)?.try_into_val(host)?)
                    } else {
                        Err(host.err(
                            crate::xdr::ScErrorType::Context,
                            crate::xdr::ScErrorCode::UnexpectedSize,
                            "wrong number of args to func",
                            &[func.into()],
                        ))
                    }
                }
                3usize => {
                    if args.len() == 3usize {
                        let arg0: bool = args
                            .get(0usize)
                            .cloned()
                            .ok_or(velmora_env_common::ConversionError)?
                            .try_into_val(host)?;
                        let arg1: Choice = args
                            .get(1usize)
                            .cloned()
                            .ok_or(velmora_env_common::ConversionError)?
                            .try_into_val(host)?;
                        let arg2: Pair = args
                            .get(2usize)
                            .cloned()
                            .ok_or(velmora_env_common::ConversionError)?
                            .try_into_val(host)?;
                        Ok(Self::pick(host, arg0, arg1, arg2)?.try_into_val(host)?)
                    } else {
                        Err(host.err(
                            crate::xdr::ScErrorType::Context,
                            crate::xdr::ScErrorCode::UnexpectedSize,
                            "wrong number of args to func",
                            &[func.into()],
                        ))
                    }
                }
                _ => Err(host.err(
                    crate::xdr::ScErrorType::Context,
                    crate::xdr::ScErrorCode::MissingValue,
                    "function does not exist",
                    &[func.into()],
                )),
            }
        }
    }
}

mod struct_tests {
    use super::*;
    use crate::Val;
    use core::cmp::Ordering;
    use velmora_env_common::{Compare, MapObject, TryFromVal};

    #[test]
    fn round_trips_through_a_map_keyed_in_byte_order() {
        let host = Host::new();
        let pair = Pair { b: 7, a: true };
        let val: Val = pair.try_into_val(&host).unwrap();
        let map = MapObject::try_from(val).unwrap();
        assert_eq!(host.map_keys(map).unwrap(), ["a", "b"]);
        assert_eq!(host.map_get(map, "b").unwrap(), Val::from_u32(7));
        assert_eq!(host.render(val), "{a: true, b: 7u32}");
        let back: Pair = val.try_into_val(&host).unwrap();
        assert_eq!(back, pair);
    }

    #[test]
    fn first_unequal_field_in_key_order_decides() {
        let host = Host::new();
        let cmp = |x: Pair, y: Pair| host.compare(&x, &y).unwrap();
        // `a` is compared before `b` although `b` is declared first.
        assert_eq!(
            cmp(Pair { b: 9, a: false }, Pair { b: 0, a: true }),
            Ordering::Less
        );
        assert_eq!(
            cmp(Pair { b: 1, a: true }, Pair { b: 2, a: true }),
            Ordering::Less
        );
        assert_eq!(
            cmp(Pair { b: 2, a: true }, Pair { b: 2, a: true }),
            Ordering::Equal
        );
    }

    #[test]
    fn decoding_failures_are_errors() {
        let host = Host::new();
        let map = |entries: &[(&str, Val)]| host.map_new(entries).unwrap().to_val();
        let cases = [
            (
                "missing key",
                map(&[("a", Val::from_bool(true))]),
                ScErrorType::Object,
                ScErrorCode::UnexpectedSize,
            ),
            (
                "extra key",
                map(&[
                    ("a", Val::from_bool(true)),
                    ("b", Val::from_u32(1)),
                    ("c", Val::from_u32(1)),
                ]),
                ScErrorType::Object,
                ScErrorCode::UnexpectedSize,
            ),
            (
                "other key",
                map(&[("a", Val::from_bool(true)), ("c", Val::from_u32(1))]),
                ScErrorType::Object,
                ScErrorCode::MissingValue,
            ),
            (
                "wrong field kind",
                map(&[("a", Val::from_u32(1)), ("b", Val::from_u32(1))]),
                ScErrorType::Value,
                ScErrorCode::UnexpectedType,
            ),
            (
                "not a map",
                Val::from_u32(3),
                ScErrorType::Value,
                ScErrorCode::UnexpectedType,
            ),
            (
                "map of another host",
                MapObject::from_handle(99).to_val(),
                ScErrorType::Object,
                ScErrorCode::InvalidInput,
            ),
        ];
        for (what, val, ty, code) in cases {
            let err = Pair::try_from_val(&host, &val).expect_err(what);
            assert!(err.is(ty, code), "{what}: {err}");
        }
    }
}

mod enum_tests {
    use super::*;
    use crate::Val;
    use core::cmp::Ordering;
    use velmora_env_common::{Compare, TryFromVal, VecObject};

    fn encode(host: &Host, choice: &Choice) -> Val {
        Val::try_from_val(host, choice).unwrap()
    }

    #[test]
    fn variants_round_trip_as_vectors_headed_by_their_name() {
        let host = Host::new();
        let cases = [
            (Choice::Zeta, "[Zeta]"),
            (Choice::Alpha(5), "[Alpha, 5u32]"),
            (
                Choice::Mid(Pair { b: 1, a: false }),
                "[Mid, {a: false, b: 1u32}]",
            ),
        ];
        for (choice, text) in cases {
            let val = encode(&host, &choice);
            assert_eq!(host.render(val), text);
            assert_eq!(Choice::try_from_val(&host, &val).unwrap(), choice);
        }
    }

    #[test]
    fn different_variants_order_by_name_not_declaration() {
        let host = Host::new();
        let cmp = |x: Choice, y: Choice| host.compare(&x, &y).unwrap();
        assert_eq!(cmp(Choice::Zeta, Choice::Alpha(0)), Ordering::Greater);
        assert_eq!(
            cmp(Choice::Alpha(9), Choice::Mid(Pair { b: 0, a: false })),
            Ordering::Less
        );
        assert_eq!(cmp(Choice::Alpha(1), Choice::Alpha(2)), Ordering::Less);
        assert_eq!(cmp(Choice::Zeta, Choice::Zeta), Ordering::Equal);
    }

    #[test]
    fn decoding_failures_are_errors() {
        let host = Host::new();
        let sym = |s: &str| host.symbol_new(s).unwrap().to_val();
        let vec = |elems: &[Val]| host.vec_new_from_slice(elems).unwrap().to_val();
        let cases = [
            (
                "not a vector",
                Val::from_u32(0),
                ScErrorType::Value,
                ScErrorCode::UnexpectedType,
            ),
            (
                "vector of another host",
                VecObject::from_handle(42).to_val(),
                ScErrorType::Object,
                ScErrorCode::InvalidInput,
            ),
            (
                "empty vector",
                vec(&[]),
                ScErrorType::Object,
                ScErrorCode::IndexBounds,
            ),
            (
                "head not a symbol",
                vec(&[Val::from_u32(0)]),
                ScErrorType::Value,
                ScErrorCode::UnexpectedType,
            ),
            (
                "unknown name",
                vec(&[sym("Omega")]),
                ScErrorType::Value,
                ScErrorCode::MissingValue,
            ),
            (
                "field missing",
                vec(&[sym("Alpha")]),
                ScErrorType::Object,
                ScErrorCode::IndexBounds,
            ),
            (
                "field of wrong kind",
                vec(&[sym("Alpha"), Val::from_bool(true)]),
                ScErrorType::Value,
                ScErrorCode::UnexpectedType,
            ),
            (
                "nested field bad",
                vec(&[sym("Mid"), Val::from_u32(1)]),
                ScErrorType::Value,
                ScErrorCode::UnexpectedType,
            ),
        ];
        for (what, val, ty, code) in cases {
            let err = Choice::try_from_val(&host, &val).expect_err(what);
            assert!(err.is(ty, code), "{what}: {err}");
        }
    }
}

mod dispatch_tests {
    use super::function_set::Calc;
    use super::*;
    use crate::builtin_contracts::BuiltinContract;
    use crate::Val;
    use velmora_env_common::TryFromVal;

    fn call(host: &Host, name: &str, args: &[Val]) -> Result<Val, HostError> {
        Calc.call(&host.symbol_new(name).unwrap(), host, args)
    }

    #[test]
    fn calls_by_name_with_arguments_in_declaration_order() {
        let host = Host::new();
        assert_eq!(call(&host, "answer", &[]).unwrap(), Val::from_u32(42));
        assert_eq!(
            call(&host, "neg", &[Val::from_i32(5)]).unwrap(),
            Val::from_i32(-5)
        );
        assert_eq!(
            call(&host, "sub", &[Val::from_u32(5), Val::from_u32(3)]).unwrap(),
            Val::from_u32(2)
        );
        let pair = Val::try_from_val(&host, &Pair { b: 3, a: true }).unwrap();
        let alpha = Val::try_from_val(&host, &Choice::Alpha(8)).unwrap();
        let picked = call(&host, "pick", &[Val::from_bool(false), alpha, pair]).unwrap();
        assert_eq!(host.render(picked), "[Mid, {a: true, b: 3u32}]");
        let picked = call(&host, "pick", &[Val::from_bool(true), alpha, pair]).unwrap();
        assert_eq!(
            Choice::try_from_val(&host, &picked).unwrap(),
            Choice::Alpha(8)
        );
    }

    #[test]
    fn call_failures_are_host_errors() {
        let host = Host::new();
        let func = |name: &str| host.symbol_new(name).unwrap().to_val();
        let u = Val::from_u32;
        let cases: [(&str, &[Val], ScErrorType, ScErrorCode, &[Val]); 6] = [
            // The host refuses a name that is not in the list itself.
            (
                "mul",
                &[u(1), u(2)],
                ScErrorType::Value,
                ScErrorCode::MissingValue,
                &[func("mul")],
            ),
            (
                "sub",
                &[u(1)],
                ScErrorType::Context,
                ScErrorCode::UnexpectedSize,
                &[func("sub")],
            ),
            (
                "sub",
                &[u(1), u(2), u(3)],
                ScErrorType::Context,
                ScErrorCode::UnexpectedSize,
                &[func("sub")],
            ),
            (
                "answer",
                &[u(1)],
                ScErrorType::Context,
                ScErrorCode::UnexpectedSize,
                &[func("answer")],
            ),
            (
                "neg",
                &[u(1)],
                ScErrorType::Value,
                ScErrorCode::UnexpectedType,
                &[u(1)],
            ),
            (
                "sub",
                &[u(1), u(2)],
                ScErrorType::Contract,
                ScErrorCode::ArithDomain,
                &[],
            ),
        ];
        for (name, args, ty, code, extra) in cases {
            let err = call(&host, name, args).expect_err(name);
            assert!(err.is(ty, code), "{name}: {err}");
            assert_eq!(err.args(), extra, "{name}");
        }
        let err = call(&host, "sub", &[u(1)]).unwrap_err();
        assert_eq!(err.message(), "wrong number of args to func");
    }
}
