// The crate documentation: the README, then the minimal host that it ends
// with and a crate using that host, both run as doctests. Every other example
// includes the same host, so all of them run from the packaged crate.
#![doc = include_str!("../README.md")]
#![doc = concat!("```\n", include_str!("../doc/minimal_host.rs"), "# fn main() {}\n```\n")]
#![doc = include_str!("../doc/using_the_host.md")]
#![deny(missing_docs)]

extern crate proc_macro;

mod buffer;
mod decode;
mod encode;
mod expand;
mod ffi;

use proc_macro::TokenStream;

/// Marks a struct or an enum as a contract type: writes
/// `#[derive(velmora_builtin_sdk_macros::ContractType)]` in front of the item
/// and leaves the item as it is. Arguments given to the attribute are
/// ignored.
///
/// ```
/// // `Host`, `HostError` and the other `crate::` names: the minimal host at
/// // the end of the crate documentation.
/// # include!("../doc/minimal_host.rs");
/// use velmora_builtin_sdk_macros::contracttype;
/// use velmora_env_common::{TryFromVal, TryIntoVal};
///
/// #[contracttype]
/// #[derive(Debug, PartialEq)]
/// pub struct Allowance {
///     pub amount: u64,
///     pub expires: u32,
/// }
///
/// # fn main() -> Result<(), HostError> {
/// let host = Host::default();
/// let allowance = Allowance { amount: 250, expires: 10 };
/// let val: Val = allowance.try_into_val(&host)?;
/// assert_eq!(Allowance::try_from_val(&host, &val)?, allowance);
/// # Ok(())
/// # }
/// ```
///
/// On anything that is not a struct, an enum or a union, the item is
/// replaced by a compile error saying what the parser expected. A union
/// passes this attribute and is refused by the derive.
#[proc_macro_attribute]
pub fn contracttype(attr: TokenStream, item: TokenStream) -> TokenStream {
    expand::expand(expand::MacroKind::ContractType, attr, item)
}

/// Generates the host-value conversions of a struct or an enum and its
/// comparison on the host.
///
/// A struct travels as a host map keyed by its field names, ascending by the
/// bytes of the names; the derive implements
/// `velmora_env_common::Compare<Self>` for `crate::Host` and
/// `velmora_env_common::TryFromVal` from a `velmora_env_common::MapObject`,
/// from a `velmora_env_common::Val` and into a `Val`.
///
/// An enum travels as a host vector whose first element is the symbol of the
/// variant's name, followed by the variant's field if it has one; the derive
/// adds a `discriminant_sym` method, the comparison and the conversions from
/// a `velmora_env_common::VecObject`, from a `Val` and into a `Val`. Variants
/// with two or more fields are refused. Unions are refused.
///
/// ```
/// // `Host`, `HostError` and the other `crate::` names: the minimal host at
/// // the end of the crate documentation.
/// # include!("../doc/minimal_host.rs");
/// use velmora_builtin_sdk_macros::ContractType;
/// use velmora_env_common::{TryFromVal, TryIntoVal};
///
/// #[derive(ContractType, Debug, PartialEq)]
/// pub enum Grant {
///     Nothing,
///     Amount(u64),
/// }
///
/// # fn main() -> Result<(), HostError> {
/// let host = Host::default();
/// let val: Val = Grant::Amount(7).try_into_val(&host)?;
/// assert_eq!(Grant::try_from_val(&host, &val)?, Grant::Amount(7));
/// # Ok(())
/// # }
/// ```
#[proc_macro_derive(ContractType)]
pub fn derive_contract_type(input: TokenStream) -> TokenStream {
    expand::expand(
        expand::MacroKind::DeriveContractType,
        TokenStream::new(),
        input,
    )
}

/// Makes the functions of an impl block callable by name: keeps the block
/// and implements `crate::builtin_contracts::BuiltinContract` for its self
/// type. The generated `call` maps a function-name symbol to one of the
/// block's functions, checks the number of arguments, converts each argument
/// (after the first parameter) from a host value into the parameter's type,
/// calls the function and converts its result back into a host value.
/// Arguments given to the attribute are ignored.
///
/// ```
/// // `Host`, `HostError` and the other `crate::` names: the minimal host at
/// // the end of the crate documentation.
/// # include!("../doc/minimal_host.rs");
/// mod counter {
///     use velmora_builtin_sdk_macros::contractimpl;
///     use velmora_env_common::TryIntoVal;
///
///     use crate::{Host, HostError};
///
///     pub struct Counter;
///
///     #[contractimpl]
///     impl Counter {
///         pub fn add(_host: &Host, a: u32, b: u32) -> Result<u32, HostError> {
///             Ok(a + b)
///         }
///     }
/// }
///
/// use builtin_contracts::BuiltinContract;
///
/// # fn main() -> Result<(), HostError> {
/// let host = Host::default();
/// let add = host.symbol("add")?;
/// let sum = counter::Counter.call(&add, &host, &[Val::from_u32(2), Val::from_u32(40)])?;
/// assert_eq!(sum.as_u32(), Some(42));
/// # Ok(())
/// # }
/// ```
///
/// On anything that is not an impl block, the item is replaced by a compile
/// error saying what the parser expected.
#[proc_macro_attribute]
pub fn contractimpl(attr: TokenStream, item: TokenStream) -> TokenStream {
    expand::expand(expand::MacroKind::ContractImpl, attr, item)
}
