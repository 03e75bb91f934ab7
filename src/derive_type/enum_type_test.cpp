#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "derive_type/derive_type.h"
#include "derive_type/expansion_test_support.h"

namespace velmora {
namespace {

using testing::expect_expansion;
using testing::expect_tokens;
using testing::expected_tokens;
using testing::parse_input;
using testing::ParsedInput;

// The column of the arm table a variant takes, and for a variant without
// fields the delimiters its patterns and constructors carry.
enum class Column { Unit, EmptyParens, EmptyBraces, OneField };

struct ExpectedVariant {
  std::string name;  // as it prints
  Column column;
};

struct ExpectedArms {
  std::string symbol, compare, decode, encode, case_names;
};

ExpectedArms expected_arms(const std::vector<ExpectedVariant>& variants) {
  ExpectedArms arms;
  for (size_t i = 0; i < variants.size(); ++i) {
    const std::string path = "$E::$" + variants[i].name;
    const std::string self_path = "Self::$" + variants[i].name;
    const std::string case_name = "\"" + variants[i].name + "\"";
    const std::string sym = "crate::Symbol::try_from_val(env, &" + case_name + ")";
    const std::string index = std::to_string(i);
    arms.case_names += (i > 0 ? ", " : "") + case_name;
    if (variants[i].column == Column::OneField) {
      arms.symbol += path + "(_) => " + sym + ",";
      arms.compare += "(" + path + "(a), " + path + "(b)) => self.compare(a, b),";
      arms.decode += index + " => Ok(" + self_path + "(vec.get(1)?)),";
      arms.encode += path + "(x) => { Ok((" + sym +
                     "?, crate::Val::try_from_val(env, x)?).try_into_val(env)?) }";
      continue;
    }
    const std::string empty = variants[i].column == Column::EmptyParens   ? "()"
                              : variants[i].column == Column::EmptyBraces ? " {}"
                                                                          : "";
    arms.symbol += path + empty + " => " + sym + ",";
    arms.compare +=
        "(" + path + empty + ", " + path + empty + ") => Ok(core::cmp::Ordering::Equal),";
    arms.decode += index + " => Ok(" + self_path + empty + "),";
    arms.encode += path + empty + " => { Ok((" + sym + "?,).try_into_val(env)?) }";
  }
  return arms;
}

// The five impl blocks for enum `$E` with `variants`, in order.
std::string expected_enum(const std::vector<ExpectedVariant>& variants) {
  const ExpectedArms arms = expected_arms(variants);
  const std::string deref = variants.empty() ? "*" : "";
  return "impl $E {"
         "  fn discriminant_sym(&self, env: &crate::Host)"
         "      -> Result<crate::Symbol, crate::Error> {"
         "    use velmora_env_common::TryFromVal;"
         "    match " +
         deref + "self { " + arms.symbol +
         " }"
         "  }"
         "}"
         "impl velmora_env_common::Compare<$E> for crate::Host {"
         "  type Error = crate::HostError;"
         "  fn compare(&self, a: &$E, b: &$E)"
         "      -> Result<core::cmp::Ordering, crate::HostError> {"
         "    match (a, b) { " +
         arms.compare +
         "      _ => self.compare(&a.discriminant_sym(self)?, &b.discriminant_sym(self)?)"
         "    }"
         "  }"
         "}"
         "impl velmora_env_common::TryFromVal<crate::Host, velmora_env_common::VecObject> for $E {"
         "  type Error = crate::HostError;"
         "  fn try_from_val(env: &crate::Host, val: &velmora_env_common::VecObject)"
         "      -> Result<Self, Self::Error> {"
         "    use velmora_env_common::{EnvBase, TryFromVal};"
         "    const CASES: &'static [&'static str] = &[" +
         arms.case_names +
         "];"
         "    let vec = crate::builtin_contracts::base_types::Vec::try_from_val(env, val)?;"
         "    let discriminant: velmora_env_common::Symbol = vec.get(0)?;"
         "    match u32::from(env.symbol_index_in_strs(discriminant, CASES)?) as usize { " +
         arms.decode +
         "      _ => Err(velmora_env_common::ConversionError.into())"
         "    }"
         "  }"
         "}"
         "impl velmora_env_common::TryFromVal<crate::Host, velmora_env_common::Val> for $E {"
         "  type Error = crate::HostError;"
         "  fn try_from_val(env: &crate::Host, val: &velmora_env_common::Val)"
         "      -> Result<Self, Self::Error> {"
         "    let obj: velmora_env_common::VecObject = val.try_into()?;"
         "    obj.try_into_val(env)"
         "  }"
         "}"
         "impl velmora_env_common::TryFromVal<crate::Host, $E> for velmora_env_common::Val {"
         "  type Error = crate::HostError;"
         "  fn try_from_val(env: &crate::Host, val: &$E)"
         "      -> Result<velmora_env_common::Val, Self::Error> {"
         "    use velmora_env_common::TryFromVal;"
         "    match " +
         deref + "val { " + arms.encode +
         " }"
         "  }"
         "}";
}

TokenStream generate(const ParsedInput& input) {
  return derive_type_enum(input.item.ident, input.item.variants);
}

// The whole output written out once, so that the expectation of the cases
// below is itself checked against plain text.
TEST(DeriveTypeEnum, WritesTheFiveImplBlocksWithOneArmPerVariant) {
  const ParsedInput input = parse_input("enum E { B(u32), A }");
  expect_expansion(generate(input), R"(
    impl $E {
        fn discriminant_sym(&self, env: &crate::Host) -> Result<crate::Symbol, crate::Error> {
            use velmora_env_common::TryFromVal;
            match self {
                $E::$B(_) => crate::Symbol::try_from_val(env, &"B"),
                $E::$A => crate::Symbol::try_from_val(env, &"A"),
            }
        }
    }
    impl velmora_env_common::Compare<$E> for crate::Host {
        type Error = crate::HostError;
        fn compare(&self, a: &$E, b: &$E) -> Result<core::cmp::Ordering, crate::HostError> {
            match (a, b) {
                ($E::$B(a), $E::$B(b)) => self.compare(a, b),
                ($E::$A, $E::$A) => Ok(core::cmp::Ordering::Equal),
                _ => self.compare(&a.discriminant_sym(self)?, &b.discriminant_sym(self)?)
            }
        }
    }
    impl velmora_env_common::TryFromVal<crate::Host, velmora_env_common::VecObject> for $E {
        type Error = crate::HostError;
        fn try_from_val(env: &crate::Host, val: &velmora_env_common::VecObject)
            -> Result<Self, Self::Error> {
            use velmora_env_common::{EnvBase, TryFromVal};
            const CASES: &'static [&'static str] = &["B", "A"];
            let vec = crate::builtin_contracts::base_types::Vec::try_from_val(env, val)?;
            let discriminant: velmora_env_common::Symbol = vec.get(0)?;
            match u32::from(env.symbol_index_in_strs(discriminant, CASES)?) as usize {
                0 => Ok(Self::$B(vec.get(1)?)),
                1 => Ok(Self::$A),
                _ => Err(velmora_env_common::ConversionError.into())
            }
        }
    }
    impl velmora_env_common::TryFromVal<crate::Host, velmora_env_common::Val> for $E {
        type Error = crate::HostError;
        fn try_from_val(env: &crate::Host, val: &velmora_env_common::Val)
            -> Result<Self, Self::Error> {
            let obj: velmora_env_common::VecObject = val.try_into()?;
            obj.try_into_val(env)
        }
    }
    impl velmora_env_common::TryFromVal<crate::Host, $E> for velmora_env_common::Val {
        type Error = crate::HostError;
        fn try_from_val(env: &crate::Host, val: &$E)
            -> Result<velmora_env_common::Val, Self::Error> {
            use velmora_env_common::TryFromVal;
            match val {
                $E::$B(x) => {
                    Ok((crate::Symbol::try_from_val(env, &"B")?,
                        crate::Val::try_from_val(env, x)?).try_into_val(env)?)
                }
                $E::$A => { Ok((crate::Symbol::try_from_val(env, &"A")?,).try_into_val(env)?) }
            }
        }
    }
  )",
                   input);
}

using VariantListCase = testing::ItemCase<ExpectedVariant>;

class DeriveTypeEnumVariants : public ::testing::TestWithParam<VariantListCase> {};

TEST_P(DeriveTypeEnumVariants, TakeTheirColumns) {
  const ParsedInput input = parse_input(GetParam().input);
  expect_expansion(generate(input), expected_enum(GetParam().expected), input);
}

INSTANTIATE_TEST_SUITE_P(
    Columns, DeriveTypeEnumVariants,
    ::testing::Values(
        // Without variants, the matches of E1 and E5 look behind the reference.
        VariantListCase{"enum E {}", {}},
        // The variant's own empty delimiters follow it into patterns and
        // constructors; a named single field still takes the tuple column.
        VariantListCase{"enum E { C(), D {}, B { x: u32 }, A }",
                        {{"C", Column::EmptyParens},
                         {"D", Column::EmptyBraces},
                         {"B", Column::OneField},
                         {"A", Column::Unit}}},
        // Positions count variants, not discriminants.
        VariantListCase{"enum E { A = 3, B }", {{"A", Column::Unit}, {"B", Column::Unit}}},
        // The case name is the printed text of a raw identifier.
        VariantListCase{"enum E { r#type(u8), ra }",
                        {{"r#type", Column::OneField}, {"ra", Column::Unit}}},
        // Attributes, visibility and generics play no part.
        VariantListCase{R"(
          #[repr(u8)]
          pub enum E<'l, T> where T: Copy {
              /// Documented.
              #[allow(unused)]
              A(&'l T),
              B,
          })",
                        {{"A", Column::OneField}, {"B", Column::Unit}}}));

std::string report(const char* message) {
  return std::string("::core::compile_error! { \"") + message + "\" }";
}

constexpr const char* kMultiField = "tuple variants with more than 1 element not supported";

TEST(DeriveTypeEnum, ReportsEachMultiFieldVariantAtItsNameAndNothingElse) {
  const ParsedInput input = parse_input("enum E { A(u32, u32), B, C { x: u32, y: u32 } }");
  TokenStream expected =
      expected_tokens(report(kMultiField), input, input.item.variants[0].ident.span);
  expected.append(expected_tokens(report(kMultiField), input, input.item.variants[2].ident.span));
  expect_tokens(generate(input), expected, input.spans);
}

// A variant's first token is that of its first attribute, and a doc comment
// reaches the generator as a `doc` attribute.
TEST(DeriveTypeEnum, ReportsAVariantWithAttributesAtItsFirstAttribute) {
  const ParsedInput input = parse_input(R"(enum E {
    /// Two of them.
    #[allow(unused)]
    A(u32, u32),
    B(u64),
    #[doc = "named"]
    C { x: u32, y: u32 },
  })");
  const Span doc_comment = input.item.variants[0].attrs[0].tokens[0].span;
  const Span doc_attribute = input.item.variants[2].attrs[0].tokens[0].span;
  TokenStream expected = expected_tokens(report(kMultiField), input, doc_comment);
  expected.append(expected_tokens(report(kMultiField), input, doc_attribute));
  const TokenStream actual = generate(input);
  expect_tokens(actual, expected, input.spans);
  ASSERT_FALSE(actual.empty());
  EXPECT_EQ(input.spans.range(actual[0].span).start.line, 2u);
  EXPECT_EQ(input.spans.range(actual[0].span).start.column, 4u);
}

}  // namespace
}  // namespace velmora
