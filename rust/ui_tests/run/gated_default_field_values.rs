//@ rustc-env: RUSTC_BOOTSTRAP=1
// Fields with default values, with the gate on: the derive reads each
// field's name and type and leaves the default to rustc, so a value built
// with `..` converts and compares in the host like any other.
#![feature(default_field_values)]

extern crate velmora_host;

pub use velmora_host::{builtin_contracts, xdr, Error, Host, HostError, Symbol, Val};

pub mod contracts {
    use velmora_builtin_sdk_macros::{contractimpl, contracttype};
    use velmora_env_common::TryIntoVal;

    use crate::{Host, HostError};

    #[contracttype]
    #[derive(Clone, Copy, Debug, PartialEq)]
    pub struct Limits {
        pub low: u32 = 1,
        pub high: u32 = const { 10 * 10 },
        pub strict: bool,
    }

    #[contracttype]
    #[derive(Clone, Copy, Debug, PartialEq)]
    pub enum Rule {
        Within(Limits),
        Any,
    }

    pub struct Checker;

    #[contractimpl]
    impl Checker {
        pub fn width(_host: &Host, limits: Limits) -> Result<u32, HostError> {
            Ok(limits.high - limits.low)
        }
    }
}

use builtin_contracts::BuiltinContract;
use contracts::{Checker, Limits, Rule};
use velmora_env_common::{Compare, TryFromVal, TryIntoVal};

fn main() {
    let host = Host::new();
    let limits = Limits { strict: true, .. };
    assert_eq!((limits.low, limits.high), (1, 100));
    let val: Val = limits.try_into_val(&host).unwrap();
    assert_eq!(Limits::try_from_val(&host, &val).unwrap(), limits);
    let wider = Limits { high: 200, strict: true, .. };
    assert_eq!(host.compare(&limits, &wider).unwrap(), std::cmp::Ordering::Less);
    let rule: Val = Rule::Within(limits).try_into_val(&host).unwrap();
    assert_eq!(Rule::try_from_val(&host, &rule).unwrap(), Rule::Within(limits));

    let width = Symbol::try_from_val(&host, &"width").unwrap();
    let result = Checker.call(&width, &host, &[val]).unwrap();
    assert_eq!(u32::try_from_val(&host, &result).unwrap(), 99);
}
