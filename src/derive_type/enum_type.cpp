// An enum travels as a host vector: the symbol of the variant's name, then the
// value of its one field, if it has one. Each accepted variant contributes its
// case name and one arm to each of the four matches; a variant with more
// fields has no such form and is reported instead.
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "derive_type/derive_type.h"
#include "tokens/error.h"
#include "tokens/literal.h"
#include "tokens/quote.h"

namespace velmora {
namespace {

constexpr const char* kMultiFieldMessage = "tuple variants with more than 1 element not supported";

// The case names and the arms of all accepted variants, in variant order.
struct ArmLists {
  std::vector<TokenStream> case_names;
  std::vector<TokenStream> decode;
  std::vector<TokenStream> encode;
  std::vector<TokenStream> symbol;
  std::vector<TokenStream> compare;
};

// The four arms of one column of the arm table, all over the same slots.
const std::initializer_list<std::string_view> kArmSlots = {"Type", "Variant", "Index", "Sym",
                                                           "Empty"};
struct ArmTemplates {
  Template decode;
  Template encode;
  Template symbol;
  Template compare;
};

// `Empty` holds the variant's own empty delimiters (`()` of `C()`, `{}` of
// `C {}`, nothing for `C`), so that patterns and constructors fit the variant.
const ArmTemplates& no_field_arms() {
  static const ArmTemplates kArms{
      Template("#Index => Ok(Self::#Variant #Empty)", kArmSlots),
      Template("#Type::#Variant #Empty => { Ok((#Sym?,).try_into_val(env)?) }", kArmSlots),
      Template("#Type::#Variant #Empty => #Sym", kArmSlots),
      Template("(#Type::#Variant #Empty, #Type::#Variant #Empty) => Ok(core::cmp::Ordering::Equal)",
               kArmSlots),
  };
  return kArms;
}

const ArmTemplates& one_field_arms() {
  static const ArmTemplates kArms{
      Template("#Index => Ok(Self::#Variant(vec.get(1)?))", kArmSlots),
      Template("#Type::#Variant(x) => {"
               "    Ok((#Sym?, crate::Val::try_from_val(env, x)?).try_into_val(env)?)"
               "}",
               kArmSlots),
      Template("#Type::#Variant(_) => #Sym", kArmSlots),
      Template("(#Type::#Variant(a), #Type::#Variant(b)) => self.compare(a, b)", kArmSlots),
  };
  return kArms;
}

TokenStream empty_delimiters(const ast::Fields& fields) {
  static const Template kParens("()", {});
  static const Template kBraces("{}", {});
  TokenStream out;
  if (fields.style == ast::FieldsStyle::Unnamed) kParens.expand(out, {});
  if (fields.style == ast::FieldsStyle::Named) kBraces.expand(out, {});
  return out;
}

TokenStream symbol_of(const TokenStream& case_name) {
  static const Template kSym("crate::Symbol::try_from_val(env, &#CaseName)", {"CaseName"});
  TokenStream out;
  kSym.expand(out, {case_name});
  return out;
}

// Appends the case name and the four arms of an accepted variant (no field or
// one field) at `position`.
void add_variant(ArmLists& arms, const TokenStream& type, const ast::Variant& variant,
                 size_t position) {
  const TokenStream name = single_token_fragment(variant.ident);
  TokenStream index;
  append_unsuffixed_integer(index, position);
  TokenStream& case_name = arms.case_names.emplace_back();
  append_string_literal(case_name, variant.ident.display_text());
  const TokenStream sym = symbol_of(case_name);
  const TokenStream empty = empty_delimiters(variant.fields);

  const ArmTemplates& column = variant.fields.fields.empty() ? no_field_arms() : one_field_arms();
  const std::initializer_list<QuoteValue> values = {type, name, index, sym, empty};
  column.decode.expand(arms.decode.emplace_back(), values);
  column.encode.expand(arms.encode.emplace_back(), values);
  column.symbol.expand(arms.symbol.emplace_back(), values);
  column.compare.expand(arms.compare.emplace_back(), values);
}

QuoteCall discriminant_sym(const TokenStream& type, const TokenStream& deref,
                           const ArmLists& arms) {
  static const Template kE1(R"(
    impl #Type {
        fn discriminant_sym(&self, env: &crate::Host) -> Result<crate::Symbol, crate::Error> {
            use velmora_env_common::TryFromVal;
            match #Deref self { #(#SymbolArm,)* }
        }
    }
  )",
                            {"Type", "Deref", "SymbolArm"});
  return {kE1, {type, deref, arms.symbol}};
}

QuoteCall enum_compare(const TokenStream& type, const ArmLists& arms) {
  static const Template kE2(R"(
    impl velmora_env_common::Compare<#Type> for crate::Host {
        type Error = crate::HostError;
        fn compare(&self, a: &#Type, b: &#Type) -> Result<core::cmp::Ordering, crate::HostError> {
            match (a, b) {
                #(#CompareArm,)*
                _ => self.compare(&a.discriminant_sym(self)?, &b.discriminant_sym(self)?)
            }
        }
    }
  )",
                            {"Type", "CompareArm"});
  return {kE2, {type, arms.compare}};
}

QuoteCall from_vec(const TokenStream& type, const ArmLists& arms) {
  static const Template kE3(R"(
    impl velmora_env_common::TryFromVal<crate::Host, velmora_env_common::VecObject> for #Type {
        type Error = crate::HostError;
        fn try_from_val(env: &crate::Host, val: &velmora_env_common::VecObject) -> Result<Self, Self::Error> {
            use velmora_env_common::{EnvBase, TryFromVal};
            const CASES: &'static [&'static str] = &[#(#CaseName),*];
            let vec = crate::builtin_contracts::base_types::Vec::try_from_val(env, val)?;
            let discriminant: velmora_env_common::Symbol = vec.get(0)?;
            match u32::from(env.symbol_index_in_strs(discriminant, CASES)?) as usize {
                #(#DecodeArm,)*
                _ => Err(velmora_env_common::ConversionError.into())
            }
        }
    }
  )",
                            {"Type", "CaseName", "DecodeArm"});
  return {kE3, {type, arms.case_names, arms.decode}};
}

QuoteCall enum_from_val(const TokenStream& type) {
  static const Template kE4(R"(
    impl velmora_env_common::TryFromVal<crate::Host, velmora_env_common::Val> for #Type {
        type Error = crate::HostError;
        fn try_from_val(env: &crate::Host, val: &velmora_env_common::Val) -> Result<Self, Self::Error> {
            let obj: velmora_env_common::VecObject = val.try_into()?;
            obj.try_into_val(env)
        }
    }
  )",
                            {"Type"});
  return {kE4, {type}};
}

QuoteCall enum_into_val(const TokenStream& type, const TokenStream& deref, const ArmLists& arms) {
  static const Template kE5(R"(
    impl velmora_env_common::TryFromVal<crate::Host, #Type> for velmora_env_common::Val {
        type Error = crate::HostError;
        fn try_from_val(env: &crate::Host, val: &#Type) -> Result<velmora_env_common::Val, Self::Error> {
            use velmora_env_common::TryFromVal;
            match #Deref val { #(#EncodeArm)* }
        }
    }
  )",
                            {"Type", "Deref", "EncodeArm"});
  return {kE5, {type, deref, arms.encode}};
}

// A match without arms on a reference is not exhaustive even when the enum
// has no variants; on the place behind it, it is.
TokenStream scrutinee_deref(const std::vector<ast::Variant>& variants) {
  static const Template kDeref("*", {});
  TokenStream out;
  if (variants.empty()) kDeref.expand(out, {});
  return out;
}

}  // namespace

TokenStream derive_type_enum(const Token& ident, const std::vector<ast::Variant>& variants) {
  const TokenStream type = single_token_fragment(ident);
  ArmLists arms;
  std::vector<Error> errors;
  for (size_t i = 0; i < variants.size(); ++i) {
    if (variants[i].fields.fields.size() > 1) {
      errors.push_back(Error::at(ast::span_of(variants[i]), kMultiFieldMessage));
    } else {
      add_variant(arms, type, variants[i], i);
    }
  }

  TokenStream out;
  if (!errors.empty()) {
    render_errors(errors, out);
    return out;
  }
  const TokenStream deref = scrutinee_deref(variants);
  const QuoteCall items[] = {discriminant_sym(type, deref, arms), enum_compare(type, arms),
                             from_vec(type, arms), enum_from_val(type),
                             enum_into_val(type, deref, arms)};
  expand_all(out, items);
  return out;
}

}  // namespace velmora
