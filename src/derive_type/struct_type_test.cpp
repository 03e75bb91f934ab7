#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "derive_type/derive_type.h"
#include "derive_type/expansion_test_support.h"

namespace velmora {
namespace {

using testing::expect_expansion;
using testing::parse_input;
using testing::ParsedInput;

// A field as the expected text names it: its member (`$name` when it is the
// input's identifier) and its key's text.
struct ExpectedField {
  std::string member;
  std::string key;
};

template <typename Piece>
std::string joined(const std::vector<ExpectedField>& fields, Piece piece, const char* separator) {
  std::string out;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out += separator;
    out += piece(fields[i], i);
  }
  return out;
}

// The four items for struct `$S` whose fields travel as `fields`, in order.
std::string expected_struct(const std::vector<ExpectedField>& fields) {
  const std::string n = std::to_string(fields.size());
  const std::string keys = joined(
      fields, [](const ExpectedField& f, size_t) { return "\"" + f.key + "\""; }, ", ");
  const std::string matches = joined(
      fields,
      [](const ExpectedField& f, size_t) {
        return "match self.compare(&a." + f.member + ", &b." + f.member +
               ")? { core::cmp::Ordering::Equal => (), unequal => return Ok(unequal) }";
      },
      " ");
  const std::string inits = joined(
      fields,
      [](const ExpectedField& f, size_t i) {
        return f.member + ": vals[" + std::to_string(i) + "].try_into_val(env)?,";
      },
      " ");
  const std::string values = joined(
      fields,
      [](const ExpectedField& f, size_t) { return "val." + f.member + ".try_into_val(env)?"; },
      ", ");
  return "impl velmora_env_common::Compare<$S> for crate::Host {"
         "  type Error = crate::HostError;"
         "  fn compare(&self, a: &$S, b: &$S)"
         "      -> Result<core::cmp::Ordering, crate::HostError> {"
         "    " +
         matches +
         "    Ok(core::cmp::Ordering::Equal)"
         "  }"
         "}"
         "impl velmora_env_common::TryFromVal<crate::Host, velmora_env_common::MapObject> for $S {"
         "  type Error = crate::HostError;"
         "  fn try_from_val(env: &crate::Host, val: &velmora_env_common::MapObject)"
         "      -> Result<Self, Self::Error> {"
         "    use velmora_env_common::EnvBase;"
         "    const KEYS: [&'static str; " +
         n + "] = [" + keys +
         "];"
         "    let mut vals: [velmora_env_common::Val; " +
         n + "] = [velmora_env_common::Val::VOID.to_val(); " + n +
         "];"
         "    env.map_unpack_to_slice(*val, &KEYS, &mut vals)?;"
         "    Ok(Self { " +
         inits +
         " })"
         "  }"
         "}"
         "impl velmora_env_common::TryFromVal<crate::Host, velmora_env_common::Val> for $S {"
         "  type Error = crate::HostError;"
         "  fn try_from_val(env: &crate::Host, val: &velmora_env_common::Val)"
         "      -> Result<Self, Self::Error> {"
         "    let obj: velmora_env_common::MapObject = val.try_into()?;"
         "    obj.try_into_val(env)"
         "  }"
         "}"
         "impl velmora_env_common::TryFromVal<crate::Host, $S> for velmora_env_common::Val {"
         "  type Error = crate::HostError;"
         "  fn try_from_val(env: &crate::Host, val: &$S) -> Result<Self, Self::Error> {"
         "    use velmora_env_common::EnvBase;"
         "    const KEYS: [&'static str; " +
         n + "] = [" + keys +
         "];"
         "    let vals: [velmora_env_common::Val; " +
         n + "] = [" + values +
         "];"
         "    Ok(env.map_new_from_slices(&KEYS, &vals)?.into())"
         "  }"
         "}";
}

TokenStream generate(const ParsedInput& input) {
  return derive_type_struct(input.item.ident, input.item.fields);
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

using FieldListCase = testing::ItemCase<ExpectedField>;

class DeriveTypeStructFields : public ::testing::TestWithParam<FieldListCase> {};

TEST_P(DeriveTypeStructFields, TravelAsExpected) {
  const ParsedInput input = parse_input(GetParam().input);
  expect_expansion(generate(input), expected_struct(GetParam().expected), input);
}

INSTANTIATE_TEST_SUITE_P(
    ByteOrderOfNames, DeriveTypeStructFields,
    ::testing::Values(
        // Digits, then uppercase, then `_`, then lowercase; a prefix first.
        FieldListCase{
            "struct S { b: u8, B: u8, _c: u8, a1: u8, a_: u8, a: u8 }",
            {{"$B", "B"}, {"$_c", "_c"}, {"$a", "a"}, {"$a1", "a1"}, {"$a_", "a_"}, {"$b", "b"}}},
        // Bytes compare unsigned: UTF-8 sorts after ASCII.
        FieldListCase{
            "struct S { \u00e9t\u00e9: u8, zeta: u8, \u00e9: u8 }",
            {{"$zeta", "zeta"}, {"$\u00e9", "\u00e9"}, {"$\u00e9t\u00e9", "\u00e9t\u00e9"}}},
        // A raw identifier sorts, and is keyed, by its printed text.
        FieldListCase{"struct S { ra: u8, r#type: u8 }", {{"$r#type", "r#type"}, {"$ra", "ra"}}},
        // Attributes, visibility, types and generics play no part.
        FieldListCase{R"(
          #[derive(Clone)]
          pub(crate) struct S<'l, T: Clone, const K: usize> where T: Copy {
              /// Documented.
              pub y: &'l [T; K],
              #[allow(unused)] x: Option<T>,
          })",
                      {{"$x", "x"}, {"$y", "y"}}}));

INSTANTIATE_TEST_SUITE_P(NoFields, DeriveTypeStructFields,
                         ::testing::Values(FieldListCase{"struct S;", {}},
                                           FieldListCase{"struct S {}", {}},
                                           FieldListCase{"struct S();", {}},
                                           FieldListCase{"struct S<T> where T: Copy;", {}}));

// Positional fields are named by integer literals and keep declaration order:
// sorting their keys by bytes would put "10" before "2".
INSTANTIATE_TEST_SUITE_P(
    PositionalFields, DeriveTypeStructFields,
    ::testing::Values(FieldListCase{"struct S(u32);", {{"0", "0"}}},
                      FieldListCase{"pub struct S<T>(pub T, #[allow(unused)] i64) where T: Copy;",
                                    {{"0", "0"}, {"1", "1"}}},
                      FieldListCase{"struct S(u8, u8, u8, u8, u8, u8, u8, u8, u8, u8, u8);",
                                    {{"0", "0"},
                                     {"1", "1"},
                                     {"2", "2"},
                                     {"3", "3"},
                                     {"4", "4"},
                                     {"5", "5"},
                                     {"6", "6"},
                                     {"7", "7"},
                                     {"8", "8"},
                                     {"9", "9"},
                                     {"10", "10"}}}));

}  // namespace
}  // namespace velmora
