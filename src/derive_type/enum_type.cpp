// An enum travels as a host vector: the symbol of the variant's name, then the
// value of its one field, if it has one. Each accepted variant contributes its
// case name and one arm to each of the four matches; a variant with more
// fields has no such form and is reported instead.
#include <string>
#include <utility>
#include <vector>

#include "derive_type/derive_type.h"
#include "quote/quote.h"
#include "tokens/error.h"
#include "tokens/literal.h"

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

// What the arms of one variant are made of: the enum's name, the variant's
// name as a token and as its case-name literal, its position, and for a
// variant without fields its own empty delimiters (`()` of `C()`, `{}` of
// `C {}`, nothing for `C`), so that patterns and constructors fit it.
struct VariantParts {
  const Token& type;
  const Token& name;
  const TokenStream& case_name;
  size_t index;
  const TokenStream& empty;
};

void add_no_field_arms(ArmLists& arms, const VariantParts& v) {
  static const Template kDecode("#Index => Ok(Self::#Variant #Empty)");
  static const Template kEncode(
      "#Type::#Variant #Empty => {"
      "    Ok((crate::Symbol::try_from_val(env, &#CaseName)?,).try_into_val(env)?)"
      "}");
  static const Template kSymbol(
      "#Type::#Variant #Empty => crate::Symbol::try_from_val(env, &#CaseName)");
  static const Template kCompare(
      "(#Type::#Variant #Empty, #Type::#Variant #Empty) => Ok(core::cmp::Ordering::Equal)");
  kDecode.expand(arms.decode.emplace_back(),
                 {{"Index", Unsuffixed{v.index}}, {"Variant", v.name}, {"Empty", v.empty}});
  kEncode.expand(
      arms.encode.emplace_back(),
      {{"Type", v.type}, {"Variant", v.name}, {"Empty", v.empty}, {"CaseName", v.case_name}});
  kSymbol.expand(
      arms.symbol.emplace_back(),
      {{"Type", v.type}, {"Variant", v.name}, {"Empty", v.empty}, {"CaseName", v.case_name}});
  kCompare.expand(arms.compare.emplace_back(),
                  {{"Type", v.type}, {"Variant", v.name}, {"Empty", v.empty}});
}

void add_one_field_arms(ArmLists& arms, const VariantParts& v) {
  static const Template kDecode("#Index => Ok(Self::#Variant(vec.get(1)?))");
  static const Template kEncode(
      "#Type::#Variant(x) => {"
      "    Ok(("
      "        crate::Symbol::try_from_val(env, &#CaseName)?,"
      "        crate::Val::try_from_val(env, x)?"
      "    ).try_into_val(env)?)"
      "}");
  static const Template kSymbol(
      "#Type::#Variant(_) => crate::Symbol::try_from_val(env, &#CaseName)");
  static const Template kCompare("(#Type::#Variant(a), #Type::#Variant(b)) => self.compare(a, b)");
  kDecode.expand(arms.decode.emplace_back(), {{"Index", Unsuffixed{v.index}}, {"Variant", v.name}});
  kEncode.expand(arms.encode.emplace_back(),
                 {{"Type", v.type}, {"Variant", v.name}, {"CaseName", v.case_name}});
  kSymbol.expand(arms.symbol.emplace_back(),
                 {{"Type", v.type}, {"Variant", v.name}, {"CaseName", v.case_name}});
  kCompare.expand(arms.compare.emplace_back(), {{"Type", v.type}, {"Variant", v.name}});
}

const TokenStream& empty_delimiters(const ast::Fields& fields) {
  static const TokenStream kParens = fixed_tokens("()");
  static const TokenStream kBraces = fixed_tokens("{}");
  static const TokenStream kNothing;
  switch (fields.style) {
    case ast::FieldsStyle::Unnamed:
      return kParens;
    case ast::FieldsStyle::Named:
      return kBraces;
    case ast::FieldsStyle::Unit:
      break;
  }
  return kNothing;
}

// Appends the case name and the four arms of an accepted variant (no field or
// one field) at `position`.
void add_variant(ArmLists& arms, const Token& type, const ast::Variant& variant, size_t position) {
  TokenStream& case_name = arms.case_names.emplace_back();
  append_string_literal(case_name, variant.ident.display_text());
  const VariantParts parts{type, variant.ident, case_name, position,
                           empty_delimiters(variant.fields)};
  if (variant.fields.fields.empty()) {
    add_no_field_arms(arms, parts);
  } else {
    add_one_field_arms(arms, parts);
  }
}

QuoteCall discriminant_sym(const Token& type, const TokenStream& deref, const ArmLists& arms) {
  static const Template kE1(R"(
    impl #Type {
        fn discriminant_sym(&self, env: &crate::Host) -> Result<crate::Symbol, crate::Error> {
            use velmora_env_common::TryFromVal;
            match #Deref self { #(#SymbolArm,)* }
        }
    }
  )");
  return {kE1, {{"Type", type}, {"Deref", deref}, {"SymbolArm", arms.symbol}}};
}

QuoteCall enum_compare(const Token& type, const ArmLists& arms) {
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
  )");
  return {kE2, {{"Type", type}, {"CompareArm", arms.compare}}};
}

QuoteCall from_vec(const Token& type, const ArmLists& arms) {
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
  )");
  return {kE3, {{"Type", type}, {"CaseName", arms.case_names}, {"DecodeArm", arms.decode}}};
}

QuoteCall enum_from_val(const Token& type) {
  static const Template kE4(R"(
    impl velmora_env_common::TryFromVal<crate::Host, velmora_env_common::Val> for #Type {
        type Error = crate::HostError;
        fn try_from_val(env: &crate::Host, val: &velmora_env_common::Val) -> Result<Self, Self::Error> {
            let obj: velmora_env_common::VecObject = val.try_into()?;
            obj.try_into_val(env)
        }
    }
  )");
  return {kE4, {{"Type", type}}};
}

QuoteCall enum_into_val(const Token& type, const TokenStream& deref, const ArmLists& arms) {
  static const Template kE5(R"(
    impl velmora_env_common::TryFromVal<crate::Host, #Type> for velmora_env_common::Val {
        type Error = crate::HostError;
        fn try_from_val(env: &crate::Host, val: &#Type) -> Result<velmora_env_common::Val, Self::Error> {
            use velmora_env_common::TryFromVal;
            match #Deref val { #(#EncodeArm)* }
        }
    }
  )");
  return {kE5, {{"Type", type}, {"Deref", deref}, {"EncodeArm", arms.encode}}};
}

// A match without arms on a reference is not exhaustive even when the enum
// has no variants; on the place behind it, it is.
const TokenStream& scrutinee_deref(const std::vector<ast::Variant>& variants) {
  static const TokenStream kDeref = fixed_tokens("*");
  static const TokenStream kNothing;
  return variants.empty() ? kDeref : kNothing;
}

}  // namespace

TokenStream derive_type_enum(const Token& ident, const std::vector<ast::Variant>& variants) {
  ArmLists arms;
  std::vector<Error> errors;
  for (size_t i = 0; i < variants.size(); ++i) {
    if (variants[i].fields.fields.size() > 1) {
      errors.push_back(Error::at(ast::span_of(variants[i]), kMultiFieldMessage));
    } else {
      add_variant(arms, ident, variants[i], i);
    }
  }

  TokenStream out;
  if (!errors.empty()) {
    render_errors(errors, out);
    return out;
  }
  const TokenStream& deref = scrutinee_deref(variants);
  const QuoteCall items[] = {discriminant_sym(ident, deref, arms), enum_compare(ident, arms),
                             from_vec(ident, arms), enum_from_val(ident),
                             enum_into_val(ident, deref, arms)};
  expand_all(out, items);
  return out;
}

}  // namespace velmora
