//! Procedural macros for the built-in contracts of a Velmora host:
//! `#[contracttype]`, `#[derive(ContractType)]` and `#[contractimpl]`.
//!
//! The macros' logic is a C++20 core (the `src/` folder of this repository);
//! this crate only converts the compiler's token streams to and from the
//! core's buffers and calls it through a C interface. A problem in the input
//! comes back as a compile error at the offending tokens; when an expansion
//! ends outright, the macro panics with the core's message and rustc reports
//! the macro as failed with that text.
//!
//! # Using the crate
//!
//! Add it by path or git dependency, under its own name (the code that
//! `contracttype` writes names the derive as
//! `velmora_builtin_sdk_macros::ContractType`):
//!
//! ```toml
//! [dependencies]
//! velmora_builtin_sdk_macros = { git = "https://example.org/velmora.git" }
//! ```
//!
//! The generated code names its surroundings where it expands: the host
//! crate's `crate::Host`, `crate::HostError`, `crate::Error`,
//! `crate::Symbol`, `crate::Val`, `crate::builtin_contracts` (the
//! `BuiltinContract` trait and `base_types::Vec`) and `crate::xdr` (the error
//! enumerations), and the `velmora_env_common` crate, which must be a
//! dependency of the crate that uses the macros, with
//! `velmora_env_common::TryIntoVal` in scope where they expand.
//!
//! Minimum supported Rust version: 1.63.
//!
//! # Building the C++ core
//!
//! The build script compiles the core for the machine that runs the compiler
//! (procedural macros run on the host, also when cross-compiling), one
//! compiler process per source file in parallel, always with `-O2`, whatever
//! the Cargo profile, since the macros run in every build of every user.
//! It needs a C++20 compiler and `ar`:
//!
//! - compiler: the first set of `CXX_<host triple>` (as written, or with `-`
//!   replaced by `_`), `HOST_CXX`, `CXX`; otherwise `c++`. When
//!   cross-compiling, a plain `CXX` often names the target's compiler, so set
//!   one of the host-specific variables;
//! - flags: `CXXFLAGS_<host triple>`, `HOST_CXXFLAGS` or `CXXFLAGS`, looked up
//!   in the same order, added after the script's own;
//! - archiver: `AR_<host triple>`, `HOST_AR` or `AR`; otherwise `ar`.
//!
//! The core is linked statically, with the C++ runtime as a shared library:
//! `libstdc++`, or `libc++` when the flags select it (`-stdlib=libc++`) or the
//! host is macOS. The script runs again only when a source or header of the
//! core, a CMake list of the core's sources or one of these variables changes.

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
/// ```ignore
/// use velmora_builtin_sdk_macros::contracttype;
///
/// #[contracttype]
/// pub struct Allowance {
///     pub amount: u64,
///     pub expires: u32,
/// }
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
/// ```ignore
/// use velmora_builtin_sdk_macros::ContractType;
///
/// #[derive(ContractType)]
/// pub enum Grant {
///     Nothing,
///     Amount(u64),
/// }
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
/// ```ignore
/// use velmora_builtin_sdk_macros::contractimpl;
///
/// pub struct Counter;
///
/// #[contractimpl]
/// impl Counter {
///     pub fn add(host: &crate::Host, a: u32, b: u32) -> Result<u32, crate::HostError> {
///         Ok(a + b)
///     }
/// }
/// ```
///
/// On anything that is not an impl block, the item is replaced by a compile
/// error saying what the parser expected.
#[proc_macro_attribute]
pub fn contractimpl(attr: TokenStream, item: TokenStream) -> TokenStream {
    expand::expand(expand::MacroKind::ContractImpl, attr, item)
}
