#include <gtest/gtest.h>

#include <string>

#include "derive_type/derive_type.h"
#include "testing/expansion_test_support.h"
#include "testing/golden.h"

namespace velmora {
namespace {

using testing::expect_expansion;
using testing::parse_input;
using testing::ParsedInput;

TokenStream generate(const ParsedInput& input) {
  return testing::written(
      [&](TokenSink& out) { derive_type_struct(input.item.ident, input.item.fields, out); });
}

// The whole output written out once, so that the expectation of the cases
// below is itself checked against plain text.
TEST(DeriveTypeStruct, WritesTheFourItemsWithFieldsInKeyOrder) {
  const ParsedInput input = parse_input("struct S { b: u32, a: u32 }");
  expect_expansion(generate(input), R"(
    impl velmora_env_common::Compare<$S> for crate::Host {
        type Error = crate::HostError;
        fn compare(&self, a: &$S, b: &$S) -> Result<core::cmp::Ordering, crate::HostError> {
            match self.compare(&a.$a, &b.$a)? {
                core::cmp::Ordering::Equal => (),
                unequal => return Ok(unequal)
            }
            match self.compare(&a.$b, &b.$b)? {
                core::cmp::Ordering::Equal => (),
                unequal => return Ok(unequal)
            }
            Ok(core::cmp::Ordering::Equal)
        }
    }
    impl velmora_env_common::TryFromVal<crate::Host, velmora_env_common::MapObject> for $S {
        type Error = crate::HostError;
        fn try_from_val(env: &crate::Host, val: &velmora_env_common::MapObject)
            -> Result<Self, Self::Error> {
            use velmora_env_common::EnvBase;
            const KEYS: [&'static str; 2] = ["a", "b"];
            let mut vals: [velmora_env_common::Val; 2] = [velmora_env_common::Val::VOID.to_val(); 2];
            env.map_unpack_to_slice(*val, &KEYS, &mut vals)?;
            Ok(Self { $a: vals[0].try_into_val(env)?, $b: vals[1].try_into_val(env)?, })
        }
    }
    impl velmora_env_common::TryFromVal<crate::Host, velmora_env_common::Val> for $S {
        type Error = crate::HostError;
        fn try_from_val(env: &crate::Host, val: &velmora_env_common::Val)
            -> Result<Self, Self::Error> {
            let obj: velmora_env_common::MapObject = val.try_into()?;
            obj.try_into_val(env)
        }
    }
    impl velmora_env_common::TryFromVal<crate::Host, $S> for velmora_env_common::Val {
        type Error = crate::HostError;
        fn try_from_val(env: &crate::Host, val: &$S) -> Result<Self, Self::Error> {
            use velmora_env_common::EnvBase;
            const KEYS: [&'static str; 2] = ["a", "b"];
            let vals: [velmora_env_common::Val; 2] =
                [val.$a.try_into_val(env)?, val.$b.try_into_val(env)?];
            Ok(env.map_new_from_slices(&KEYS, &vals)?.into())
        }
    }
  )",
                   input);
}

using testing::GoldenCase;

class DeriveTypeStructGolden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(DeriveTypeStructGolden, MatchesGoldenFile) {
  testing::expect_golden_expansion(VELMORA_SOURCE_DIR "/src/derive_type/testdata", GetParam(),
                                   generate);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, DeriveTypeStructGolden,
    ::testing::Values(
        // Digits, then uppercase, then `_`, then lowercase; a prefix first.
        GoldenCase{"struct_byte_order", "struct S { b: u8, B: u8, _c: u8, a1: u8, a_: u8, a: u8 }"},
        // Bytes compare unsigned: UTF-8 sorts after ASCII.
        GoldenCase{"struct_utf8_after_ascii",
                   "struct S { \u00e9t\u00e9: u8, zeta: u8, \u00e9: u8 }"},
        // A raw identifier sorts, and is keyed, by its printed text.
        GoldenCase{"struct_raw_field", "struct S { ra: u8, r#type: u8 }"},
        // Attributes, visibility, types and generics play no part.
        GoldenCase{"struct_attributes_and_generics", R"(
#[derive(Clone)]
pub(crate) struct S<'l, T: Clone, const K: usize> where T: Copy {
    /// Documented.
    pub y: &'l [T; K],
    #[allow(unused)] x: Option<T>,
})"},
        // Without fields, the key and value arrays are empty.
        GoldenCase{"struct_unit", "struct S;"},
        // Positional fields are named by integer literals and keep
        // declaration order: sorting their keys by bytes would put "10"
        // before "2".
        GoldenCase{"struct_positional",
                   "pub struct S<T>(pub T, #[allow(unused)] i64) where T: Copy;"},
        GoldenCase{"struct_eleven_positional",
                   "struct S(u8, u8, u8, u8, u8, u8, u8, u8, u8, u8, u8);"}));

// Every way of writing a struct without fields gives what `struct S;` gives.
TEST(DeriveTypeStruct, EveryFieldlessFormMatchesTheUnitStruct) {
  const ParsedInput unit = parse_input("struct S;");
  for (const char* source : {"struct S {}", "struct S();", "struct S<T> where T: Copy;"}) {
    const ParsedInput input = parse_input(source);
    EXPECT_EQ(testing::token_dump(generate(input), input.spans),
              testing::token_dump(generate(unit), unit.spans))
        << source;
  }
}

}  // namespace
}  // namespace velmora
