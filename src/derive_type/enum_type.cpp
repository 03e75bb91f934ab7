// An enum travels as a host vector: the symbol of the variant's name, then the
// value of its one field, if it has one. Each accepted variant contributes its
// case name and one arm to each of the four matches; a variant with more
// fields has no such form and is reported instead.
#include <string>
#include <vector>

#include "derive_type/derive_type.h"
#include "derive_type/from_val.h"
#include "quote/quote.h"
#include "tokens/error.h"

namespace velmora {
namespace {

constexpr const char* kMultiFieldMessage = "tuple variants with more than 1 element not supported";

// What the arms of one variant are made of: the enum's name, the variant's
// name, its position, whether it has its one field, and for a variant
// without fields its own empty delimiters (`()` of `C()`, `{}` of `C {}`,
// nothing for `C`), so that patterns and constructors fit it.
struct VariantParts {
  const Token& type;
  const Token& name;
  size_t index;
  bool has_field;
  const TokenStream& empty;

  std::string case_name() const { return name.display_text(); }
};

void write_decode_arm(const VariantParts& v, TokenSink& out) {
  static const Template kNoField("#Index => Ok(Self::#Variant #Empty)");
  static const Template kOneField("#Index => Ok(Self::#Variant(vec.get(1)?))");
  if (v.has_field) {
    kOneField.expand(out, {{"Index", Unsuffixed{v.index}}, {"Variant", v.name}});
  } else {
    kNoField.expand(out, {{"Index", Unsuffixed{v.index}}, {"Variant", v.name}, {"Empty", v.empty}});
  }
}

// The arms that name the variant's case, each by a template for either form.
void write_named_arm(const VariantParts& v, const Template& no_field, const Template& one_field,
                     TokenSink& out) {
  const std::string case_name = v.case_name();
  if (v.has_field) {
    one_field.expand(
        out, {{"Type", v.type}, {"Variant", v.name}, {"CaseName", StringLiteral{case_name}}});
  } else {
    no_field.expand(out, {{"Type", v.type},
                          {"Variant", v.name},
                          {"Empty", v.empty},
                          {"CaseName", StringLiteral{case_name}}});
  }
}

void write_encode_arm(const VariantParts& v, TokenSink& out) {
  static const Template kNoField(
      "#Type::#Variant #Empty => {"
      "    Ok((crate::Symbol::try_from_val(env, &#CaseName)?,).try_into_val(env)?)"
      "}");
  static const Template kOneField(
      "#Type::#Variant(x) => {"
      "    Ok(("
      "        crate::Symbol::try_from_val(env, &#CaseName)?,"
      "        crate::Val::try_from_val(env, x)?"
      "    ).try_into_val(env)?)"
      "}");
  write_named_arm(v, kNoField, kOneField, out);
}

void write_symbol_arm(const VariantParts& v, TokenSink& out) {
  static const Template kNoField(
      "#Type::#Variant #Empty => crate::Symbol::try_from_val(env, &#CaseName)");
  static const Template kOneField(
      "#Type::#Variant(_) => crate::Symbol::try_from_val(env, &#CaseName)");
  write_named_arm(v, kNoField, kOneField, out);
}

void write_compare_arm(const VariantParts& v, TokenSink& out) {
  static const Template kNoField(
      "(#Type::#Variant #Empty, #Type::#Variant #Empty) => Ok(core::cmp::Ordering::Equal)");
  static const Template kOneField("(#Type::#Variant(a), #Type::#Variant(b)) => self.compare(a, b)");
  if (v.has_field) {
    kOneField.expand(out, {{"Type", v.type}, {"Variant", v.name}});
  } else {
    kNoField.expand(out, {{"Type", v.type}, {"Variant", v.name}, {"Empty", v.empty}});
  }
}

void write_case_name(const VariantParts& v, TokenSink& out) {
  const std::string case_name = v.case_name();
  QuoteValue(StringLiteral{case_name}).write_to(out);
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

// The list whose element i is what `write` makes of variant i, for an enum
// whose variants all have a form (no field or one field).
using ArmWriter = void (*)(const VariantParts& variant, TokenSink& out);
auto per_variant(const Token& type, const std::vector<ast::Variant>& variants, ArmWriter write) {
  return [&type, &variants, write](size_t i, TokenSink& out) {
    const ast::Variant& variant = variants[i];
    write(VariantParts{type, variant.ident, i, !variant.fields.fields.empty(),
                       empty_delimiters(variant.fields)},
          out);
  };
}

// The lists that the items walk, one element per variant.
struct ArmLists {
  QuoteValue case_names;
  QuoteValue decode;
  QuoteValue encode;
  QuoteValue symbol;
  QuoteValue compare;
};

void discriminant_sym(const Token& type, const TokenStream& deref, const ArmLists& arms,
                      TokenSink& out) {
  static const Template kDiscriminantSym(R"(
    impl #Type {
        fn discriminant_sym(&self, env: &crate::Host) -> Result<crate::Symbol, crate::Error> {
            use velmora_env_common::TryFromVal;
            match #Deref self { #(#SymbolArm,)* }
        }
    }
  )");
  kDiscriminantSym.expand(out, {{"Type", type}, {"Deref", deref}, {"SymbolArm", arms.symbol}});
}

void enum_compare(const Token& type, const ArmLists& arms, TokenSink& out) {
  static const Template kCompare(R"(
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
  kCompare.expand(out, {{"Type", type}, {"CompareArm", arms.compare}});
}

void from_vec(const Token& type, const ArmLists& arms, TokenSink& out) {
  static const Template kFromVec(R"(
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
  kFromVec.expand(out, {{"Type", type}, {"CaseName", arms.case_names}, {"DecodeArm", arms.decode}});
}

void enum_into_val(const Token& type, const TokenStream& deref, const ArmLists& arms,
                   TokenSink& out) {
  static const Template kIntoVal(R"(
    impl velmora_env_common::TryFromVal<crate::Host, #Type> for velmora_env_common::Val {
        type Error = crate::HostError;
        fn try_from_val(env: &crate::Host, val: &#Type) -> Result<velmora_env_common::Val, Self::Error> {
            use velmora_env_common::TryFromVal;
            match #Deref val { #(#EncodeArm)* }
        }
    }
  )");
  kIntoVal.expand(out, {{"Type", type}, {"Deref", deref}, {"EncodeArm", arms.encode}});
}

// A match without arms on a reference is not exhaustive even when the enum
// has no variants; on the place behind it, it is.
const TokenStream& scrutinee_deref(const std::vector<ast::Variant>& variants) {
  static const TokenStream kDeref = fixed_tokens("*");
  static const TokenStream kNothing;
  return variants.empty() ? kDeref : kNothing;
}

}  // namespace

void derive_type_enum(const Token& ident, const std::vector<ast::Variant>& variants,
                      TokenSink& out) {
  std::vector<Error> errors;
  for (const ast::Variant& variant : variants) {
    if (variant.fields.fields.size() > 1) {
      errors.push_back(Error::at(ast::span_of(variant), kMultiFieldMessage));
    }
  }
  if (!errors.empty()) return render_errors(errors, out);
  const auto case_names = per_variant(ident, variants, write_case_name);
  const auto decode = per_variant(ident, variants, write_decode_arm);
  const auto encode = per_variant(ident, variants, write_encode_arm);
  const auto symbol = per_variant(ident, variants, write_symbol_arm);
  const auto compare = per_variant(ident, variants, write_compare_arm);
  const size_t n = variants.size();
  const ArmLists arms{lazy_list(n, case_names), lazy_list(n, decode), lazy_list(n, encode),
                      lazy_list(n, symbol), lazy_list(n, compare)};
  const TokenStream& deref = scrutinee_deref(variants);
  static const TokenStream kVecObject = fixed_tokens("VecObject");
  write_sized(out, [&](TokenSink& to) {
    discriminant_sym(ident, deref, arms, to);
    enum_compare(ident, arms, to);
    from_vec(ident, arms, to);
    write_from_val(ident, kVecObject, to);
    enum_into_val(ident, deref, arms, to);
  });
}

}  // namespace velmora
