//! `contracttype`, `ContractType` and `contractimpl` on syn, quote and
//! proc-macro2, generating what the C++ core generates, for comparing cold
//! builds only.

extern crate proc_macro;

use proc_macro::TokenStream;
use proc_macro2::{Ident, Literal, TokenStream as TokenStream2};
use quote::quote;
use syn::{parse_macro_input, Data, DeriveInput, Error, Fields, FnArg, ImplItem, ItemImpl, Member};

/// Puts `#[derive(ContractType)]` in front of a struct or an enum.
#[proc_macro_attribute]
pub fn contracttype(_attr: TokenStream, item: TokenStream) -> TokenStream {
    let input = parse_macro_input!(item as DeriveInput);
    quote!(#[derive(syn_yardstick::ContractType)] #input).into()
}

/// The host-value conversions and the host comparison of a struct or an enum.
#[proc_macro_derive(ContractType)]
pub fn derive_contract_type(item: TokenStream) -> TokenStream {
    let input = parse_macro_input!(item as DeriveInput);
    let expanded = match &input.data {
        Data::Struct(data) => Ok(derive_struct(&input.ident, &data.fields)),
        Data::Enum(data) => derive_enum(&input.ident, data.variants.iter()),
        Data::Union(_) => Err(Error::new_spanned(&input, "unions are not supported")),
    };
    expanded.unwrap_or_else(Error::into_compile_error).into()
}

/// Keeps the impl block and adds a `BuiltinContract` dispatching to its methods.
#[proc_macro_attribute]
pub fn contractimpl(_attr: TokenStream, item: TokenStream) -> TokenStream {
    let block = parse_macro_input!(item as ItemImpl);
    let generated = contract_impl(&block).unwrap_or_else(Error::into_compile_error);
    quote!(#block #generated).into()
}

/// A struct as a host map keyed by its field names, in the byte order of the
/// names; positional fields keep theirs.
fn derive_struct(ty: &Ident, fields: &Fields) -> TokenStream2 {
    let mut named: Vec<(Member, String)> = fields
        .iter()
        .enumerate()
        .map(|(i, field)| match &field.ident {
            Some(ident) => (Member::Named(ident.clone()), ident.to_string()),
            None => (Member::Unnamed(i.into()), i.to_string()),
        })
        .collect();
    if matches!(fields, Fields::Named(_)) {
        named.sort_by(|a, b| a.1.cmp(&b.1));
    }
    let members: Vec<&Member> = named.iter().map(|(member, _)| member).collect();
    let keys: Vec<&String> = named.iter().map(|(_, key)| key).collect();
    let indices: Vec<Literal> = (0..named.len()).map(Literal::usize_unsuffixed).collect();
    let n = Literal::usize_unsuffixed(named.len());
    quote! {
        impl velmora_env_common::Compare<#ty> for crate::Host {
            type Error = crate::HostError;
            fn compare(&self, a: &#ty, b: &#ty) -> Result<core::cmp::Ordering, crate::HostError> {
                #(
                    match self.compare(&a.#members, &b.#members)? {
                        core::cmp::Ordering::Equal => (),
                        unequal => return Ok(unequal)
                    }
                )*
                Ok(core::cmp::Ordering::Equal)
            }
        }
        impl velmora_env_common::TryFromVal<crate::Host, velmora_env_common::MapObject> for #ty {
            type Error = crate::HostError;
            fn try_from_val(env: &crate::Host, val: &velmora_env_common::MapObject) -> Result<Self, Self::Error> {
                use velmora_env_common::EnvBase;
                const KEYS: [&'static str; #n] = [#(#keys),*];
                let mut vals: [velmora_env_common::Val; #n] = [velmora_env_common::Val::VOID.to_val(); #n];
                env.map_unpack_to_slice(*val, &KEYS, &mut vals)?;
                Ok(Self { #(#members: vals[#indices].try_into_val(env)?,)* })
            }
        }
        impl velmora_env_common::TryFromVal<crate::Host, velmora_env_common::Val> for #ty {
            type Error = crate::HostError;
            fn try_from_val(env: &crate::Host, val: &velmora_env_common::Val) -> Result<Self, Self::Error> {
                let obj: velmora_env_common::MapObject = val.try_into()?;
                obj.try_into_val(env)
            }
        }
        impl velmora_env_common::TryFromVal<crate::Host, #ty> for velmora_env_common::Val {
            type Error = crate::HostError;
            fn try_from_val(env: &crate::Host, val: &#ty) -> Result<Self, Self::Error> {
                use velmora_env_common::EnvBase;
                const KEYS: [&'static str; #n] = [#(#keys),*];
                let vals: [velmora_env_common::Val; #n] = [#(val.#members.try_into_val(env)?),*];
                Ok(env.map_new_from_slices(&KEYS, &vals)?.into())
            }
        }
    }
}

/// The arms that one variant adds to each of the enum's four matches.
struct Arms {
    decode: TokenStream2,
    encode: TokenStream2,
    symbol: TokenStream2,
    compare: TokenStream2,
}

fn variant_arms(ty: &Ident, variant: &syn::Variant, index: usize) -> Result<Arms, Error> {
    let name = &variant.ident;
    let case_name = name.to_string();
    let index = Literal::usize_unsuffixed(index);
    let empty = match &variant.fields {
        Fields::Named(_) => quote!({}),
        Fields::Unnamed(_) => quote!(()),
        Fields::Unit => quote!(),
    };
    match variant.fields.len() {
        0 => Ok(Arms {
            decode: quote!(#index => Ok(Self::#name #empty)),
            encode: quote!(#ty::#name #empty => {
                Ok((crate::Symbol::try_from_val(env, &#case_name)?,).try_into_val(env)?)
            }),
            symbol: quote!(#ty::#name #empty => crate::Symbol::try_from_val(env, &#case_name)),
            compare: quote!((#ty::#name #empty, #ty::#name #empty) => Ok(core::cmp::Ordering::Equal)),
        }),
        1 => Ok(Arms {
            decode: quote!(#index => Ok(Self::#name(vec.get(1)?))),
            encode: quote!(#ty::#name(x) => {
                Ok((
                    crate::Symbol::try_from_val(env, &#case_name)?,
                    crate::Val::try_from_val(env, x)?
                ).try_into_val(env)?)
            }),
            symbol: quote!(#ty::#name(_) => crate::Symbol::try_from_val(env, &#case_name)),
            compare: quote!((#ty::#name(a), #ty::#name(b)) => self.compare(a, b)),
        }),
        _ => Err(Error::new_spanned(
            variant,
            "tuple variants with more than 1 element not supported",
        )),
    }
}

/// An enum as a host vector: the symbol of the variant's name, then its one
/// field, if it has one.
fn derive_enum<'a>(
    ty: &Ident,
    variants: impl Iterator<Item = &'a syn::Variant>,
) -> Result<TokenStream2, Error> {
    let mut case_names = Vec::new();
    let mut arms = Vec::new();
    for (i, variant) in variants.enumerate() {
        case_names.push(variant.ident.to_string());
        arms.push(variant_arms(ty, variant, i)?);
    }
    // A match without arms on a reference is not exhaustive; on the place
    // behind it, it is.
    let deref = if arms.is_empty() { quote!(*) } else { quote!() };
    let decode = arms.iter().map(|arm| &arm.decode);
    let encode = arms.iter().map(|arm| &arm.encode);
    let symbol = arms.iter().map(|arm| &arm.symbol);
    let compare = arms.iter().map(|arm| &arm.compare);
    Ok(quote! {
        impl #ty {
            fn discriminant_sym(&self, env: &crate::Host) -> Result<crate::Symbol, crate::Error> {
                use velmora_env_common::TryFromVal;
                match #deref self { #(#symbol,)* }
            }
        }
        impl velmora_env_common::Compare<#ty> for crate::Host {
            type Error = crate::HostError;
            fn compare(&self, a: &#ty, b: &#ty) -> Result<core::cmp::Ordering, crate::HostError> {
                match (a, b) {
                    #(#compare,)*
                    _ => self.compare(&a.discriminant_sym(self)?, &b.discriminant_sym(self)?)
                }
            }
        }
        impl velmora_env_common::TryFromVal<crate::Host, velmora_env_common::VecObject> for #ty {
            type Error = crate::HostError;
            fn try_from_val(env: &crate::Host, val: &velmora_env_common::VecObject) -> Result<Self, Self::Error> {
                use velmora_env_common::{EnvBase, TryFromVal};
                const CASES: &'static [&'static str] = &[#(#case_names),*];
                let vec = crate::builtin_contracts::base_types::Vec::try_from_val(env, val)?;
                let discriminant: velmora_env_common::Symbol = vec.get(0)?;
                match u32::from(env.symbol_index_in_strs(discriminant, CASES)?) as usize {
                    #(#decode,)*
                    _ => Err(velmora_env_common::ConversionError.into())
                }
            }
        }
        impl velmora_env_common::TryFromVal<crate::Host, velmora_env_common::Val> for #ty {
            type Error = crate::HostError;
            fn try_from_val(env: &crate::Host, val: &velmora_env_common::Val) -> Result<Self, Self::Error> {
                let obj: velmora_env_common::VecObject = val.try_into()?;
                obj.try_into_val(env)
            }
        }
        impl velmora_env_common::TryFromVal<crate::Host, #ty> for velmora_env_common::Val {
            type Error = crate::HostError;
            fn try_from_val(env: &crate::Host, val: &#ty) -> Result<velmora_env_common::Val, Self::Error> {
                use velmora_env_common::TryFromVal;
                match #deref val { #(#encode)* }
            }
        }
    })
}

/// The dispatch arm of one method: every parameter after the first (the
/// host) is an argument converted from its host value.
fn method_arm(method: &syn::ImplItemMethod, index: usize) -> Result<TokenStream2, Error> {
    let name = &method.sig.ident;
    let mut args = Vec::new();
    let mut types = Vec::new();
    for input in method.sig.inputs.iter().skip(1) {
        match input {
            FnArg::Typed(typed) => types.push(&typed.ty),
            FnArg::Receiver(_) => return Err(Error::new_spanned(input, "invalid argument type")),
        }
        args.push(quote::format_ident!("arg{}", args.len()));
    }
    let positions = (0..args.len()).map(Literal::usize_suffixed);
    let index = Literal::usize_suffixed(index);
    let count = Literal::usize_suffixed(args.len());
    Ok(quote! {
        #index => {
            if args.len() == #count {
                #(
                    let #args: #types = args
                        .get(#positions)
                        .cloned()
                        .ok_or(velmora_env_common::ConversionError)?
                        .try_into_val(host)?;
                )*
                Ok(Self::#name(host, #(#args,)*)?.try_into_val(host)?)
            } else {
                Err(host.err(
                    crate::xdr::ScErrorType::Context,
                    crate::xdr::ScErrorCode::UnexpectedSize,
                    "wrong number of args to func",
                    &[func.into()]
                ))
            }
        }
    })
}

fn contract_impl(block: &ItemImpl) -> Result<TokenStream2, Error> {
    let self_ty = &block.self_ty;
    let mut names = Vec::new();
    let mut arms = Vec::new();
    for item in &block.items {
        if let ImplItem::Method(method) = item {
            names.push(method.sig.ident.to_string());
            arms.push(method_arm(method, arms.len())?);
        }
    }
    Ok(quote! {
        impl crate::builtin_contracts::BuiltinContract for #self_ty {
            fn call(
                &self,
                func: &velmora_env_common::Symbol,
                host: &crate::Host,
                args: &[velmora_env_common::Val],
            ) -> Result<velmora_env_common::Val, crate::HostError> {
                use velmora_env_common::EnvBase;
                use super::*;
                const FNS: &'static [&'static str] = &[#(&#names),*];
                match u32::from(host.symbol_index_in_strs(*func, FNS)?) as usize {
                    #(#arms)*
                    _ => Err(host.err(
                        crate::xdr::ScErrorType::Context,
                        crate::xdr::ScErrorCode::MissingValue,
                        "function does not exist",
                        &[func.into()]
                    ))
                }
            }
        }
    })
}
