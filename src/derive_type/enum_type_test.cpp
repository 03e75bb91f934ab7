/*
 * Checks the tokens that derive_type_enum writes for enums given as Rust source. The tests parse
 * the source, run the generator through `generate` and compare the result with Rust text spelled
 * out here, with a golden case, or with `compile_error!` calls placed at chosen spans. Spans count
 * as much as text, so both streams of a comparison are read against the span table of the same
 * parsed input.
 */
#include <gtest/gtest.h>

#include <string>

#include "derive_type/derive_type.h"
#include "testing/expansion_test_support.h"
#include "testing/golden.h"

namespace velmora {
namespace {

using testing::expect_expansion;
using testing::expect_tokens;
using testing::expected_tokens;
using testing::parse_input;
using testing::ParsedInput;

// Passes on the enum's name and variants alone, so attributes, visibility and generics of the enum
// itself cannot reach the output. The signature also lets the golden test take this function as
// its generator.
TokenStream generate(const ParsedInput& input) {
  return testing::written(
      [&](TokenSink& out) { derive_type_enum(input.item.ident, input.item.variants, out); });
}

// The whole output written out once, so that the expectation of the cases
// below is itself checked against plain text.
TEST(DeriveTypeEnum, WritesTheFiveImplBlocksWithOneArmPerVariant) {
  // B is declared before A so that declaration order shows: CASES must read "B", "A" and B must be
  // case 0, where sorting by name would swap them. One variant has a field and the other has none,
  // which covers both shapes of arm.
  const ParsedInput input = parse_input("enum E { B(u32), A }");
  // `$E`, `$B` and `$A` must carry the spans of the input's tokens, while the strings "B" and "A"
  // are new literals at the call site. Slot 0 of the vector holds the case name, so B's field is
  // read from slot 1.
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

using testing::GoldenCase;

// Adds nothing to the fixture; the class exists to give TEST_P its parameter type and a suite
// name.
class DeriveTypeEnumGolden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(DeriveTypeEnumGolden, MatchesGoldenFile) {
  // The path is joined from adjacent string literals, so VELMORA_SOURCE_DIR must be defined as a
  // quoted string.
  testing::expect_golden_expansion(VELMORA_SOURCE_DIR "/src/derive_type/testdata", GetParam(),
                                   generate);
}

// TEST_P runs nothing until it is instantiated; each GoldenCase below becomes one test. In
// enum_discriminants, `A = 3, B` must give the positions 0 and 1, not 3 and 4.
INSTANTIATE_TEST_SUITE_P(Variants, DeriveTypeEnumGolden,
                         ::testing::Values(
                             // Without variants, the matches of discriminant_sym and of the
                             // conversion into a value look behind the reference.
                             GoldenCase{"enum_no_variants", "enum E {}"},
                             // The variant's own empty delimiters follow it into patterns and
                             // constructors; a named single field still takes the tuple column.
                             GoldenCase{"enum_columns", "enum E { C(), D {}, B { x: u32 }, A }"},
                             // Positions count variants, not discriminants.
                             GoldenCase{"enum_discriminants", "enum E { A = 3, B }"},
                             // The case name is the printed text of a raw identifier.
                             GoldenCase{"enum_raw_variant", "enum E { r#type(u8), ra }"},
                             // Attributes, visibility and generics play no part.
                             GoldenCase{"enum_attributes_and_generics", R"(
#[repr(u8)]
pub enum E<'l, T> where T: Copy {
    /// Documented.
    #[allow(unused)]
    A(&'l T),
    B,
})"}));

// The message goes between the quotes unescaped, so it must hold no quote or backslash. The braced
// call needs no semicolon after it, which lets several reports follow one another.
std::string report(const char* message) {
  return std::string("::core::compile_error! { \"") + message + "\" }";
}

constexpr const char* kMultiField = "tuple variants with more than 1 element not supported";

// A and C, at indices 0 and 2, have two fields each, one in tuple and one in named form. B is
// valid, yet the expected stream holds just the two reports: no arm or impl block is written once
// a variant is refused.
TEST(DeriveTypeEnum, ReportsEachMultiFieldVariantAtItsNameAndNothingElse) {
  const ParsedInput input = parse_input("enum E { A(u32, u32), B, C { x: u32, y: u32 } }");
  // expected_tokens gives one span to all the tokens of a call, so each report is built separately
  // and appended in variant order.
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
  // The doc comment comes before `#[allow(unused)]`, so it is attribute 0 and its span is where
  // A's report belongs. B has one field and gets no report.
  const Span doc_comment = ast::span_of(input.item.variants[0].attrs[0]);
  const Span doc_attribute = ast::span_of(input.item.variants[2].attrs[0]);
  TokenStream expected = expected_tokens(report(kMultiField), input, doc_comment);
  expected.append(expected_tokens(report(kMultiField), input, doc_attribute));
  const TokenStream actual = generate(input);
  expect_tokens(actual, expected, input.spans);
  // Stops the test here on an empty stream, since the checks below index its first token.
  ASSERT_FALSE(actual.empty());
  EXPECT_EQ(input.spans.range(actual[0].span).start.line, 2u);
  EXPECT_EQ(input.spans.range(actual[0].span).start.column, 4u);
}

}  // namespace
}  // namespace velmora
