//@ edition: 2015
// Edition 2015 names types, fields, variants and functions with the words
// that later editions made keywords. The macros take them, and the generated
// code converts, compares and calls them in the host. The generated code
// calls `try_into`, which edition 2015's prelude lacks: such a crate imports
// `TryInto` where the macros expand, as every crate imports `TryIntoVal`.
extern crate velmora_builtin_sdk_macros;
extern crate velmora_env_common;
extern crate velmora_host;

pub use velmora_host::{builtin_contracts, xdr, Error, Host, HostError, Symbol, Val};

#[allow(non_camel_case_types)]
pub mod contracts {
    use std::convert::TryInto;
    use velmora_builtin_sdk_macros::{contractimpl, contracttype};
    use velmora_env_common::TryIntoVal;
    use {Host, HostError};

    #[contracttype]
    #[derive(Clone, Copy, Debug, PartialEq)]
    pub struct async {
        pub await: u32,
        pub dyn: u32,
        pub try: bool,
    }

    #[contracttype]
    #[derive(Clone, Copy, Debug, PartialEq)]
    pub enum dyn {
        async,
        try(u32),
    }

    pub struct Keywords;

    #[contractimpl]
    impl Keywords {
        pub fn async(_host: &Host, try: u32) -> Result<u32, HostError> {
            Ok(try + 1)
        }

        pub fn dyn(_host: &Host, await: async) -> Result<dyn, HostError> {
            Ok(if await.try { dyn::try(await.dyn) } else { dyn::async })
        }
    }
}

use builtin_contracts::BuiltinContract;
use contracts::{async, dyn, Keywords};
use velmora_env_common::{Compare, TryFromVal, TryIntoVal};

fn call(host: &Host, name: &str, args: &[Val]) -> Result<Val, HostError> {
    Keywords.call(&Symbol::try_from_val(host, &name)?, host, args)
}

fn main() {
    let host = Host::new();
    let value = async { await: 1, dyn: 7, try: true };
    let val: Val = value.try_into_val(&host).unwrap();
    let back: async = val.try_into_val(&host).unwrap();
    assert_eq!(back, value);
    let other = async { dyn: 8, ..value };
    assert_eq!(host.compare(&value, &other).unwrap(), std::cmp::Ordering::Less);

    let sum = call(&host, "async", &[Val::from_u32(41)]).unwrap();
    assert_eq!(u32::try_from_val(&host, &sum).unwrap(), 42);
    let variant = call(&host, "dyn", &[val]).unwrap();
    assert_eq!(dyn::try_from_val(&host, &variant).unwrap(), dyn::try(7));
    let unit: Val = dyn::async.try_into_val(&host).unwrap();
    assert_eq!(dyn::try_from_val(&host, &unit).unwrap(), dyn::async);
}
