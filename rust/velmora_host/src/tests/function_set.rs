//! `#[contractimpl]` expanded by the real compiler and run against this host:
//! the generated `call` picks a function by name, insists on its exact
//! argument count, converts the arguments in declaration order, runs the
//! function and converts its result back, passing every error on unchanged.

use velmora_env_common::{Symbol, TryFromVal, Val};

use crate::builtin_contracts::BuiltinContract;
use crate::xdr::{ScErrorCode, ScErrorType};
use crate::{Host, HostError};

// The generated code imports `super::*`, so each block needs a parent module.
mod contract {
    use velmora_builtin_sdk_macros::contractimpl;
    use velmora_env_common::{Symbol, TryIntoVal, Val};

    use crate::xdr::{ScErrorCode, ScErrorType};
    use crate::{Host, HostError};

    pub struct Shuffler;

    #[contractimpl]
    impl Shuffler {
        pub fn none(_host: &Host) -> Result<u32, HostError> {
            Ok(100)
        }

        pub fn one(_host: &Host, x: i32) -> Result<i32, HostError> {
            Ok(x - 1)
        }

        pub fn two(_host: &Host, flag: bool, n: u64) -> Result<(u64, bool), HostError> {
            Ok((n, flag))
        }

        /// Gives its arguments back reversed, so each one must have reached
        /// the parameter of its own position and type.
        pub fn three(
            _host: &Host,
            a: u32,
            b: Option<i32>,
            c: Symbol,
        ) -> Result<(Symbol, Option<i32>, u32), HostError> {
            Ok((c, b, a))
        }

        pub fn refuse(host: &Host, x: u32) -> Result<(), HostError> {
            Err(host.err(
                ScErrorType::Contract,
                ScErrorCode::InvalidInput,
                "refused",
                &[Val::from_u32(x)],
            ))
        }

        /// A result holding a symbol that no host made, which the conversion
        /// into a host value refuses.
        pub fn stray(_host: &Host) -> Result<(Symbol,), HostError> {
            Ok((Symbol::from_handle(u32::MAX),))
        }
    }

    pub struct Empty;

    #[contractimpl]
    impl Empty {}

    /// Methods under `#[cfg]`: `never` is configured out everywhere and
    /// `not_in_tests` in a test build such as this one, the only build of
    /// this module; the others stand around them so that positions shift.
    pub struct Configured;

    #[contractimpl]
    impl Configured {
        #[cfg(any())]
        pub fn never(_host: &Host) -> Result<u32, HostError> {
            Ok(0)
        }

        pub fn first(_host: &Host) -> Result<u32, HostError> {
            Ok(1)
        }

        #[cfg(not(test))]
        #[inline]
        pub fn not_in_tests(_host: &Host) -> Result<u32, HostError> {
            Ok(2)
        }

        #[inline]
        #[cfg(test)]
        pub fn in_tests(_host: &Host, x: u32) -> Result<u32, HostError> {
            Ok(x + 3)
        }

        pub fn last(_host: &Host) -> Result<u32, HostError> {
            Ok(4)
        }

        /// Two methods of one name, of which `#[cfg]` keeps the second.
        #[cfg(not(test))]
        pub fn twin(_host: &Host, x: i64) -> Result<i64, HostError> {
            Ok(x)
        }

        #[cfg(test)]
        pub fn twin(_host: &Host, x: u32) -> Result<u32, HostError> {
            Ok(x * 2)
        }
    }
}

use contract::{Configured, Empty, Shuffler};

fn symbol(host: &Host, name: &str) -> Symbol {
    host.symbol_new(name).unwrap()
}

pub(super) fn call(
    contract: &dyn BuiltinContract,
    host: &Host,
    name: &str,
    args: &[Val],
) -> Result<Val, HostError> {
    contract.call(&symbol(host, name), host, args)
}

#[test]
fn dispatches_by_name_and_converts_arguments_and_results() {
    let host = Host::new();
    let zed = symbol(&host, "zed").to_val();
    assert_eq!(
        call(&Shuffler, &host, "none", &[]).unwrap(),
        Val::from_u32(100)
    );
    assert_eq!(
        call(&Shuffler, &host, "one", &[Val::from_i32(-4)]).unwrap(),
        Val::from_i32(-5)
    );
    let two = call(
        &Shuffler,
        &host,
        "two",
        &[Val::from_bool(true), Val::from_u64(1 << 40)],
    )
    .unwrap();
    assert_eq!(host.render(two), "[1099511627776u64, true]");
    let three = call(
        &Shuffler,
        &host,
        "three",
        &[Val::from_u32(7), Val::VOID.to_val(), zed],
    )
    .unwrap();
    assert_eq!(
        <(Symbol, Option<i32>, u32)>::try_from_val(&host, &three).unwrap(),
        (symbol(&host, "zed"), None, 7)
    );
    let three = call(
        &Shuffler,
        &host,
        "three",
        &[Val::from_u32(0), Val::from_i32(-2), zed],
    )
    .unwrap();
    assert_eq!(host.render(three), "[zed, -2i32, 0u32]");
}

/// The count is checked before any argument is looked at, and it must match
/// exactly: one argument too many is refused like one too few.
#[test]
fn wrong_argument_counts_are_refused_with_the_function_symbol() {
    let host = Host::new();
    let u = Val::from_u32;
    let cases: [(&str, &[Val]); 6] = [
        ("none", &[u(1)]),
        ("one", &[]),
        ("one", &[u(1), u(2)]),
        ("two", &[u(1)]),
        ("three", &[u(1), u(2)]),
        ("three", &[u(1), u(2), u(3), u(4)]),
    ];
    for (name, args) in cases {
        let err = call(&Shuffler, &host, name, args).expect_err(name);
        let expected = HostError::new(
            ScErrorType::Context,
            ScErrorCode::UnexpectedSize,
            "wrong number of args to func",
            &[symbol(&host, name).to_val()],
        );
        assert_eq!(err, expected, "{name} with {} arguments", args.len());
    }
}

/// A name outside the function list reaches the fallback arm: "function
/// does not exist", with the function symbol as the one extra value; an empty
/// block has nothing but that arm.
#[test]
fn unknown_functions_do_not_exist() {
    let host = Host::new();
    for (contract, name) in [
        (&Shuffler as &dyn BuiltinContract, "four"),
        (&Shuffler, "None"),
        (&Empty, "none"),
    ] {
        let err = call(contract, &host, name, &[]).expect_err(name);
        let expected = HostError::new(
            ScErrorType::Context,
            ScErrorCode::MissingValue,
            "function does not exist",
            &[symbol(&host, name).to_val()],
        );
        assert_eq!(err, expected, "{name}");
    }
}

/// A method that `#[cfg]` removes takes its arm along: its name answers as
/// an unknown one, and every method that remains answers by its own name,
/// also the one that `#[cfg]` keeps of two that share a name.
#[test]
fn methods_configured_out_do_not_exist() {
    let host = Host::new();
    for name in ["never", "not_in_tests"] {
        let err = call(&Configured, &host, name, &[]).expect_err(name);
        let expected = HostError::new(
            ScErrorType::Context,
            ScErrorCode::MissingValue,
            "function does not exist",
            &[symbol(&host, name).to_val()],
        );
        assert_eq!(err, expected, "{name}");
    }
    let answers = [
        ("first", &[][..], 1),
        ("in_tests", &[Val::from_u32(5)][..], 8),
        ("last", &[][..], 4),
        ("twin", &[Val::from_u32(21)][..], 42),
    ];
    for (name, args, answer) in answers {
        let val = call(&Configured, &host, name, args).expect(name);
        assert_eq!(val, Val::from_u32(answer), "{name}");
    }
}

/// Arguments are converted first to last and the first failure ends the
/// call: each case breaks every argument from one position on, and the error
/// names the value at that position.
#[test]
fn the_first_failing_argument_conversion_is_the_error() {
    let host = Host::new();
    let good = [
        Val::from_u32(1),
        Val::from_i32(1),
        symbol(&host, "zed").to_val(),
    ];
    let bad = [Val::from_bool(false), Val::from_u64(1), Val::from_u32(2)];
    for position in 0..3 {
        let args: std::vec::Vec<Val> = good[..position]
            .iter()
            .chain(&bad[position..])
            .copied()
            .collect();
        let err = call(&Shuffler, &host, "three", &args).expect_err("conversion");
        assert!(
            err.is(ScErrorType::Value, ScErrorCode::UnexpectedType),
            "{position}: {err}"
        );
        assert_eq!(err.args(), [bad[position]], "{position}");
    }
}

#[test]
fn the_functions_own_error_and_a_failed_result_conversion_are_passed_on() {
    let host = Host::new();
    let err = call(&Shuffler, &host, "refuse", &[Val::from_u32(9)]).unwrap_err();
    assert_eq!(
        err,
        HostError::new(
            ScErrorType::Contract,
            ScErrorCode::InvalidInput,
            "refused",
            &[Val::from_u32(9)]
        )
    );
    let err = call(&Shuffler, &host, "stray", &[]).unwrap_err();
    assert!(
        err.is(ScErrorType::Value, ScErrorCode::InvalidInput),
        "{err}"
    );
}
