//! One expansion: the compiler's streams to the core and its answer back.

use proc_macro::TokenStream;

use crate::buffer;
use crate::decode::decode;
use crate::encode::{encode, InputTable};
use crate::ffi;

/// The core's macro kinds, in the order of the registration table.
#[derive(Clone, Copy)]
pub enum MacroKind {
    ContractType = buffer::MACRO_CONTRACTTYPE as isize,
    DeriveContractType = buffer::MACRO_DERIVE_CONTRACT_TYPE as isize,
    ContractImpl = buffer::MACRO_CONTRACTIMPL as isize,
}

pub fn expand(kind: MacroKind, attr: TokenStream, item: TokenStream) -> TokenStream {
    let mut table = InputTable::new();
    let attr = encode(attr, &mut table);
    let item = encode(item, &mut table);
    let result = ffi::expand(kind as u32, &attr, &item);
    if result.failed() {
        let message = String::from_utf8_lossy(result.bytes()).into_owned();
        drop(result);
        panic!("{}", message);
    }
    decode(result.bytes(), &table)
}
