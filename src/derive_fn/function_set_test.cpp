#include "derive_fn/function_set.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "lex/lexer.h"
#include "lib/entries.h"
#include "parse/parser.h"
#include "testing/golden.h"
#include "testing/token_support.h"

namespace velmora {
namespace {

// An error report as `text_with_spans` shows it, every span at `at` ("@L:C").
std::string expected_report(std::string_view at, std::string_view message) {
  const std::string m(at);
  const std::string group = m + "/" + m.substr(1) + "/" + m.substr(1);
  return ":" + m + ":" + m + " core" + m + " :" + m + ":" + m + " compile_error" + m + " !" + m +
         " {" + group + " \"" + std::string(message) + "\"" + m + " }";
}

class FunctionSetTest : public ::testing::Test {
 protected:
  ast::ItemImpl parse(std::string_view source) {
    Result<TokenStream> tokens = lex(source, spans_);
    if (!tokens.ok()) {
      ADD_FAILURE() << "does not lex: " << source;
      return {};
    }
    // The block's tokens refer to the texts of the stream it was parsed from.
    const TokenStream& parsed = sources_.emplace_back(std::move(tokens.value()));
    Result<ast::ItemImpl> block = parse_item_impl(parsed);
    if (!block.ok()) {
      ADD_FAILURE() << "does not parse: " << source;
      return {};
    }
    return std::move(block.value());
  }

  static TokenStream generated(const ast::Type& self_ty,
                               const std::vector<const ast::ImplItemFn*>& methods) {
    return testing::written(
        [&](TokenSink& out) { derive_contract_function_set(self_ty, methods, out); });
  }

  std::string generate(const ast::Type& self_ty,
                       const std::vector<const ast::ImplItemFn*>& methods) {
    return testing::text_with_spans(generated(self_ty, methods), &spans_);
  }

  // The generator's output for the impl block in `source`, given the block's
  // function items as the `contractimpl` entry selects them.
  std::string generate(std::string_view source) {
    const ast::ItemImpl block = parse(source);
    return generate(block.self_ty, get_methods(block));
  }

  // The generator's output for the impl block in `source`.
  TokenStream generated_for(std::string_view source) {
    const ast::ItemImpl block = parse(source);
    return generated(block.self_ty, get_methods(block));
  }

  // The golden text of the generator's output for `source`.
  std::string golden_text(std::string_view source) {
    const ast::ItemImpl block = parse(source);
    return testing::expansion_text(source, generated(block.self_ty, get_methods(block)), spans_);
  }

  SpanTable spans_;
  std::deque<TokenStream> sources_;
};

TEST_F(FunctionSetTest, BlockWithoutFunctionsDispatchesNothing) {
  EXPECT_EQ(generate("impl Foo {}"),
            "impl crate :: builtin_contracts :: BuiltinContract for Foo@1:5 { fn call ( & self , "
            "func : & velmora_env_common :: Symbol , host : & crate :: Host , args : & [ "
            "velmora_env_common :: Val ] , ) -> Result < velmora_env_common :: Val , crate :: "
            "HostError > { use velmora_env_common :: EnvBase ; use super :: * ; const FNS : & "
            "'static [ & 'static str ] = & [ ] ; match u32 :: from ( host . symbol_index_in_strs ( "
            "* func , FNS ) ? ) as usize { _ => Err ( host . err ( crate :: xdr :: ScErrorType :: "
            "Context , crate :: xdr :: ScErrorCode :: MissingValue , \"function does not exist\" , "
            "& [ func . into ( ) ] ) ) } } }");
}

// The whole output for two methods written out once; the cases below are
// golden files.
TEST_F(FunctionSetTest, ConvertsTheArgumentsOfEachMethodAndDispatchesByPosition) {
  const std::string wrong_count =
      "else { Err ( host . err ( crate :: xdr :: ScErrorType :: Context , crate :: xdr :: "
      "ScErrorCode :: UnexpectedSize , \"wrong number of args to func\" , & [ func . into ( ) ] "
      ") ) } } ";
  EXPECT_EQ(
      generate("impl C { fn a(host: &Host) {} fn b(host: &Host, x: u32) {} }"),
      "impl crate :: builtin_contracts :: BuiltinContract for C@1:5 { fn call ( & self , func : & "
      "velmora_env_common :: Symbol , host : & crate :: Host , args : & [ velmora_env_common :: "
      "Val ] , ) -> Result < velmora_env_common :: Val , crate :: HostError > { use "
      "velmora_env_common :: EnvBase ; use super :: * ; const FNS : & 'static [ & 'static str ] "
      "= & [ & \"a\" , & \"b\" ] ; match u32 :: from ( host . symbol_index_in_strs ( * func , FNS "
      ") ? ) as usize { "
      "0usize => { if args . len ( ) == 0usize { "
      "Ok ( Self :: a@1:12 ( host , ) ? . try_into_val ( host ) ? ) } " +
          wrong_count +
          "1usize => { if args . len ( ) == 1usize { "
          "let arg0 : u32@1:51 = args . get ( 0usize ) . cloned ( ) "
          ". ok_or ( velmora_env_common :: ConversionError ) ? . try_into_val ( host ) ? ; "
          "Ok ( Self :: b@1:33 ( host , arg0 , ) ? . try_into_val ( host ) ? ) } " +
          wrong_count +
          "_ => Err ( host . err ( crate :: xdr :: ScErrorType :: Context , crate :: xdr :: "
          "ScErrorCode :: MissingValue , \"function does not exist\" , & [ func . into ( ) ] ) ) } "
          "} }");
}

class FunctionSetGolden : public FunctionSetTest,
                          public ::testing::WithParamInterface<testing::GoldenCase> {};

TEST_P(FunctionSetGolden, MatchesGoldenFile) {
  testing::expect_golden(
      testing::golden_file(VELMORA_SOURCE_DIR "/src/derive_fn/testdata", GetParam()),
      golden_text(GetParam().input));
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, FunctionSetGolden,
    ::testing::Values(
        // One comma between the names, nothing between the arms.
        testing::GoldenCase{"two_methods", "impl C { fn a(host: &Host) {} fn b(host: &Host) {} }"},
        // Converted parameters use their types and not their patterns.
        testing::GoldenCase{"parameter_patterns",
                            "impl C { fn f(host: &Host, x: u32, (a, b): (u32, u32)) {} }"},
        // References, lifetimes, paths and nested generic lists keep their
        // tokens, spacing and spans; so does the self type.
        testing::GoldenCase{"types_as_written",
                            "impl<'a> C<'a> { fn f(host: &Host, s: &'a str, m: &mut [u8; 4], "
                            "p: core::option::Option<Vec<Self>>) {} }"},
        // A generic self type is named without the block's parameters.
        testing::GoldenCase{"generic_self_type", "impl<T> Wrapper<T> { fn get(host: &Host) {} }"},
        // Positions count function items only, so the name list and the arm
        // patterns agree however constants and types are interleaved.
        testing::GoldenCase{"function_items_only",
                            "impl C { fn a(h: H) {} const X: u32 = 0; fn b(h: H) {} type T = u8; "
                            "fn c(h: H, x: u32) {} }"},
        // A raw method name is listed with its prefix.
        testing::GoldenCase{"raw_method_name", "impl C { fn r#match(host: &Host) {} }"},
        // A method's `cfg` attributes stand before its arm too, with their
        // spans; its name stays listed, and the other attributes stay off.
        testing::GoldenCase{
            "cfg_methods",
            "impl C { #[inline] #[cfg(test)] fn a(h: H) {} "
            "#[cfg(any())] #[doc = \"b\"] #[cfg(feature = \"x\")] fn b(h: H) {} }"}));

// Methods of one name, which `#[cfg]` picks among, answer at every position
// of the name, so that the one left answers whichever the host's lookup
// gives; a name that no `cfg` picks among keeps its arms as they were.
TEST_F(FunctionSetTest, MethodsOfOneNamePickedByCfgAnswerAtEachOfItsPositions) {
  const std::string picked = testing::text_of(generated_for(
      "impl C { #[cfg(a)] fn f(h: H, x: u8) {} fn g(h: H) {} #[cfg(not(a))] fn f(h: H) {} "
      "fn k(h: H) {} fn k(h: H) {} }"));
  EXPECT_NE(picked.find("# [ cfg ( a ) ] 0usize | 2usize = > { if args . len ( ) = = 1usize"),
            std::string::npos)
      << picked;
  EXPECT_NE(picked.find("} 1usize = > {"), std::string::npos) << picked;
  EXPECT_NE(
      picked.find("# [ cfg ( not ( a ) ) ] 0usize | 2usize = > { if args . len ( ) = = 0usize"),
      std::string::npos)
      << picked;
  EXPECT_NE(picked.find("} 3usize = > {"), std::string::npos) << picked;
  EXPECT_NE(picked.find("} 4usize = > {"), std::string::npos) << picked;
  EXPECT_NE(picked.find("= & [ & \"f\" , & \"g\" , & \"f\" , & \"k\" , & \"k\" ]"),
            std::string::npos)
      << picked;
}

// Only an attribute that is `cfg(...)` and nothing else guards an arm; the
// contents of a `meta` fragment count as written.
TEST_F(FunctionSetTest, OnlyCfgAttributesGuardTheArmOfTheirMethod) {
  const struct {
    std::string_view attribute;
    bool guards;
  } cases[] = {
      {"#[cfg(test)]", true},
      {"#[cfg(all(unix, feature = \"x\"))]", true},
      {"#[$(cfg(test))]", true},
      {"#[$($(cfg(any())))]", true},
      {"#[cfg_attr(test, cfg(any()))]", false},
      {"#[r#cfg(test)]", false},
      {"#[cfg]", false},
      {"#[cfg = \"test\"]", false},
      {"#[core::cfg(test)]", false},
      {"#[inline]", false},
      {"/** cfg(test) */", false},
  };
  for (const auto& c : cases) {
    testing::Source source = testing::lex_with_invisible_groups(
        "impl C { " + std::string(c.attribute) + " fn a(h: H) {} fn b(h: H) {} }");
    Result<ast::ItemImpl> block = parse_item_impl(source.tokens);
    ASSERT_TRUE(block.ok()) << c.attribute;
    const std::string text =
        testing::text_of(generated(block.value().self_ty, get_methods(block.value())));
    const size_t first_arm = text.find("0usize = >");
    ASSERT_NE(first_arm, std::string::npos) << c.attribute;
    const bool guarded = text.compare(first_arm - 2, 2, "] ") == 0;
    EXPECT_EQ(guarded, c.guards) << c.attribute << "\n" << text;
    EXPECT_EQ(text.find("] 1usize"), std::string::npos) << "the next arm is left alone";
  }
}

// A method with one parameter, with none, and with a receiver first all take
// no arguments: the first parameter is dropped whatever it is, without a
// report.
TEST_F(FunctionSetTest, FirstParameterIsNeverConverted) {
  const std::string without_parameters = generate("impl C { fn f() {} }");
  EXPECT_NE(without_parameters.find("{ if args . len ( ) == 0usize { Ok ( Self :: f@1:12 ( host , "
                                    ") ? . try_into_val ( host ) ? ) }"),
            std::string::npos);
  for (const char* source : {
           "impl C { fn f(host: &Host) -> Result<(), HostError> { Ok(()) } }",
           "impl C { fn f(&self) {} }",
           "impl C { fn f(mut self: Box<Self>) {} }",
       }) {
    EXPECT_EQ(generate(source), without_parameters) << source;
  }
}

// rustc's parser takes a receiver only in the first position, so the
// receivers are copied by hand from the methods that declare them into later
// positions of the methods handed to the generator.
TEST_F(FunctionSetTest, ReceiversAfterTheFirstParameterAreReportedAndNothingElse) {
  ast::ItemImpl block = parse(
      "impl C { fn a(h: H, x: u32, y: u32, w: u32) {} fn c(h: H, z: u32) {} fn b(&self) {} "
      "fn d(mut self) {} fn e(&'a mut self) {} }");
  ASSERT_EQ(block.items.size(), 5u);
  ast::ImplItemFn& a = block.items[0].fn;
  ast::ImplItemFn& c = block.items[1].fn;
  std::vector<ast::FnArg> a_inputs(a.sig.inputs.begin(), a.sig.inputs.end());
  std::vector<ast::FnArg> c_inputs(c.sig.inputs.begin(), c.sig.inputs.end());
  a_inputs[2] = block.items[2].fn.sig.inputs[0];
  a_inputs[3] = block.items[4].fn.sig.inputs[0];
  c_inputs[1] = block.items[3].fn.sig.inputs[0];
  a.sig.inputs = a_inputs;
  c.sig.inputs = c_inputs;
  ASSERT_TRUE(a.sig.inputs[2].is_receiver && a.sig.inputs[3].is_receiver &&
              c.sig.inputs[1].is_receiver);

  EXPECT_EQ(generate(block.self_ty, {&a, &c}),
            expected_report("@1:74", "invalid argument type") + " " +
                expected_report("@1:107", "invalid argument type") + " " +
                expected_report("@1:89", "invalid argument type"));
}

}  // namespace
}  // namespace velmora
