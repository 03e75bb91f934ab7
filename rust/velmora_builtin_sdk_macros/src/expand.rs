//! One expansion: the compiler's streams to the core and its answer back.

use proc_macro::{Delimiter, Group, Ident, Literal, Punct, Spacing, Span, TokenStream, TokenTree};

use crate::buffer;
use crate::decode::decode;
use crate::encode::{encode, InputTable};
use crate::ffi;

/// The core's macro kinds, in the order of the registration table.
#[derive(Clone, Copy, PartialEq, Eq)]
pub enum MacroKind {
    ContractType = buffer::MACRO_CONTRACTTYPE as isize,
    DeriveContractType = buffer::MACRO_DERIVE_CONTRACT_TYPE as isize,
    ContractImpl = buffer::MACRO_CONTRACTIMPL as isize,
}

pub fn expand(kind: MacroKind, attr: TokenStream, item: TokenStream) -> TokenStream {
    // When the core fails, an attribute gives the item back beside the error,
    // so that the compiler, and an IDE, keep it; a derive's item stays anyway.
    let kept = (kind != MacroKind::DeriveContractType).then(|| item.clone());
    let mut table = InputTable::new();
    let mut attr_bytes = Vec::new();
    encode(attr, &mut table, &mut attr_bytes);
    let mut item_bytes = Vec::new();
    encode(item, &mut table, &mut item_bytes);
    let result = ffi::expand(kind as u32, &attr_bytes, &item_bytes);
    if result.failed() {
        let mut failed = compile_error(&String::from_utf8_lossy(result.bytes()));
        failed.extend(kept);
        return failed;
    }
    decode(result.bytes(), &table)
}

/// `::core::compile_error! { "message" }` at the call site.
fn compile_error(message: &str) -> TokenStream {
    let punct = |c, spacing| TokenTree::Punct(Punct::new(c, spacing));
    let ident = |name| TokenTree::Ident(Ident::new(name, Span::call_site()));
    let message = TokenTree::Literal(Literal::string(message));
    [
        punct(':', Spacing::Joint),
        punct(':', Spacing::Alone),
        ident("core"),
        punct(':', Spacing::Joint),
        punct(':', Spacing::Alone),
        ident("compile_error"),
        punct('!', Spacing::Alone),
        TokenTree::Group(Group::new(Delimiter::Brace, message.into())),
    ]
    .into_iter()
    .collect()
}
