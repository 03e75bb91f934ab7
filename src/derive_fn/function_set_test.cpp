#include "derive_fn/function_set.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "lex/lexer.h"
#include "lib/entries.h"
#include "parse/parser.h"
#include "testing/token_support.h"

namespace velmora {
namespace {

// A stream as one line: tokens separated by a space except after joint
// punctuation, identifiers as they print, literals as written. A token with an
// input span is followed by `@line:column` of that span; for a group the mark
// after the opening delimiter is its whole span, the one after the closing
// delimiter its close span. Call-site tokens carry no mark, so a dump pins
// every token's kind, text, spacing and span.
class Dumper {
 public:
  explicit Dumper(const SpanTable& spans) : spans_(spans) {}

  std::string dump(const TokenStream& stream) const {
    std::string out;
    std::vector<Span> close_spans;
    bool glued = true;
    for (const Token& token : stream) {
      if (!glued) out += ' ';
      glued = token.is_punct() && token.spacing == Spacing::Joint;
      out += testing::token_text(token);
      if (token.is_group_open()) {
        out += mark(token.whole_span);
        close_spans.push_back(token.close_span);
      } else if (token.is_group_close()) {
        out += mark(close_spans.back());
        close_spans.pop_back();
      } else {
        out += mark(token.span);
      }
    }
    return out;
  }

 private:
  std::string mark(Span span) const {
    return span.is_call_site() ? std::string()
                               : std::string("@").append(testing::position_of(span, spans_));
  }

  const SpanTable& spans_;
};

// The expected dump of the implementation around the `FNS` entries and the
// arms. Each non-empty piece is written with a space after it.
std::string expected_impl(std::string_view type, std::string_view fns, std::string_view arms) {
  return "impl crate :: builtin_contracts :: BuiltinContract for " + std::string(type) +
         " { fn call ( & self , func : & velmora_env_common :: Symbol , host : & crate :: Host , "
         "args : & [ velmora_env_common :: Val ] , ) -> Result < velmora_env_common :: Val , "
         "crate :: HostError > { use velmora_env_common :: EnvBase ; use super :: * ; "
         "const FNS : & 'static [ & 'static str ] = & [ " +
         std::string(fns) +
         "] ; match u32 :: from ( host . symbol_index_in_strs ( * func , FNS ) ? ) as usize { " +
         std::string(arms) +
         "_ => Err ( host . err ( crate :: xdr :: ScErrorType :: Context , "
         "crate :: xdr :: ScErrorCode :: MissingValue , \"function does not exist\" , "
         "& [ func . into ( ) ] ) ) } } }";
}

// The expected dump of one arm: `lets` as built by `expected_let`, `call` the
// method name and its parenthesised arguments.
std::string expected_arm(std::string_view index, std::string_view count, std::string_view lets,
                         std::string_view call) {
  return std::string(index) + " => { if args . len ( ) == " + std::string(count) + " { " +
         std::string(lets) + "Ok ( Self :: " + std::string(call) +
         " ? . try_into_val ( host ) ? ) } else { Err ( host . err ( "
         "crate :: xdr :: ScErrorType :: Context , crate :: xdr :: ScErrorCode :: UnexpectedSize "
         ", \"wrong number of args to func\" , & [ func . into ( ) ] ) ) } } ";
}

std::string expected_let(std::string_view arg, std::string_view type, std::string_view k) {
  return "let " + std::string(arg) + " : " + std::string(type) + " = args . get ( " +
         std::string(k) +
         " ) . cloned ( ) . ok_or ( velmora_env_common :: ConversionError ) ? "
         ". try_into_val ( host ) ? ; ";
}

std::string expected_report(std::string_view at, std::string_view message) {
  const std::string m(at);
  return ":" + m + ":" + m + " core" + m + " :" + m + ":" + m + " compile_error" + m + " !" + m +
         " {" + m + " \"" + std::string(message) + "\"" + m + " }" + m;
}

class FunctionSetTest : public ::testing::Test {
 protected:
  ast::ItemImpl parse(std::string_view source) {
    Result<TokenStream> tokens = lex(source, spans_);
    if (!tokens.ok()) {
      ADD_FAILURE() << "does not lex: " << source;
      return {};
    }
    Result<ast::ItemImpl> block = parse_item_impl(tokens.value());
    if (!block.ok()) {
      ADD_FAILURE() << "does not parse: " << source;
      return {};
    }
    return std::move(block.value());
  }

  std::string generate(const ast::Type& self_ty, std::vector<const ast::ImplItemFn*> methods) {
    return Dumper(spans_).dump(derive_contract_function_set(self_ty, std::move(methods)));
  }

  // The generator's output for the impl block in `source`, given the block's
  // function items as the `contractimpl` entry selects them.
  std::string generate(std::string_view source) {
    const ast::ItemImpl block = parse(source);
    return generate(block.self_ty, get_methods(block));
  }

  SpanTable spans_;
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

TEST_F(FunctionSetTest, TwoMethodsGiveOneCommaBetweenNamesAndNothingBetweenArms) {
  EXPECT_EQ(generate("impl C { fn a(host: &Host) {} fn b(host: &Host) {} }"),
            expected_impl("C@1:5", "& \"a\" , & \"b\" ",
                          expected_arm("0usize", "0usize", "", "a@1:12 ( host , )") +
                              expected_arm("1usize", "0usize", "", "b@1:33 ( host , )")));
}

// A method with one parameter, with none, and with `&self` first all take no
// arguments: the first parameter is dropped whatever it is, without a report.
TEST_F(FunctionSetTest, FirstParameterIsNeverConverted) {
  const std::string arm = expected_arm("0usize", "0usize", "", "f@1:12 ( host , )");
  for (const char* source : {
           "impl C { fn f(host: &Host) -> Result<(), HostError> { Ok(()) } }",
           "impl C { fn f() {} }",
           "impl C { fn f(&self) {} }",
           "impl C { fn f(mut self: Box<Self>) {} }",
       }) {
    EXPECT_EQ(generate(source), expected_impl("C@1:5", "& \"f\" ", arm)) << source;
  }
}

TEST_F(FunctionSetTest, ConvertedParametersUseTheirTypesAndNotTheirPatterns) {
  EXPECT_EQ(
      generate("impl C { fn f(host: &Host, x: u32, (a, b): (u32, u32)) {} }"),
      expected_impl(
          "C@1:5", "& \"f\" ",
          expected_arm("0usize", "2usize",
                       expected_let("arg0", "u32@1:30", "0usize") +
                           expected_let("arg1", "(@1:43 u32@1:44 ,@1:47 u32@1:49 )@1:43", "1usize"),
                       "f@1:12 ( host , arg0 , arg1 , )")));
}

// References, lifetimes, paths and nested generic lists keep their tokens,
// spacing and spans; so does the self type.
TEST_F(FunctionSetTest, TypesAreCopiedAsWritten) {
  EXPECT_EQ(generate("impl<'a> C<'a> { fn f(host: &Host, s: &'a str, m: &mut [u8; 4], "
                     "p: core::option::Option<Vec<Self>>) {} }"),
            expected_impl(
                "C@1:9 <@1:10 '@1:11a@1:11 >@1:13", "& \"f\" ",
                expected_arm(
                    "0usize", "3usize",
                    expected_let("arg0", "&@1:38 '@1:39a@1:39 str@1:42", "0usize") +
                        expected_let("arg1", "&@1:50 mut@1:51 [@1:55 u8@1:56 ;@1:58 4@1:60 ]@1:55",
                                     "1usize") +
                        expected_let("arg2",
                                     "core@1:67 :@1:71:@1:72 option@1:73 :@1:79:@1:80 Option@1:81 "
                                     "<@1:87 Vec@1:88 <@1:91 Self@1:92 >@1:96>@1:97",
                                     "2usize"),
                    "f@1:20 ( host , arg0 , arg1 , arg2 , )")));
}

TEST_F(FunctionSetTest, GenericSelfTypeIsNamedWithoutTheBlocksParameters) {
  EXPECT_EQ(generate("impl<T> Wrapper<T> { fn get(host: &Host) {} }"),
            expected_impl("Wrapper@1:8 <@1:15 T@1:16 >@1:17", "& \"get\" ",
                          expected_arm("0usize", "0usize", "", "get@1:24 ( host , )")));
}

// Positions count function items only, so the name list and the arm patterns
// agree however constants and types are interleaved.
TEST_F(FunctionSetTest, PositionsCountFunctionItemsOnly) {
  EXPECT_EQ(
      generate("impl C { fn a(h: H) {} const X: u32 = 0; fn b(h: H) {} type T = u8; "
               "fn c(h: H, x: u32) {} }"),
      expected_impl("C@1:5", "& \"a\" , & \"b\" , & \"c\" ",
                    expected_arm("0usize", "0usize", "", "a@1:12 ( host , )") +
                        expected_arm("1usize", "0usize", "", "b@1:44 ( host , )") +
                        expected_arm("2usize", "1usize", expected_let("arg0", "u32@1:82", "0usize"),
                                     "c@1:71 ( host , arg0 , )")));
}

TEST_F(FunctionSetTest, RawMethodNameIsListedWithItsPrefix) {
  EXPECT_EQ(generate("impl C { fn r#match(host: &Host) {} }"),
            expected_impl("C@1:5", "& \"r#match\" ",
                          expected_arm("0usize", "0usize", "", "r#match@1:12 ( host , )")));
}

// rustc's parser takes a receiver only in the first position, so the
// receivers are moved by hand from the methods that declare them into later
// positions of the methods handed to the generator.
TEST_F(FunctionSetTest, ReceiversAfterTheFirstParameterAreReportedAndNothingElse) {
  ast::ItemImpl block = parse(
      "impl C { fn a(h: H, x: u32, y: u32, w: u32) {} fn c(h: H, z: u32) {} fn b(&self) {} "
      "fn d(mut self) {} fn e(&'a mut self) {} }");
  ASSERT_EQ(block.items.size(), 5u);
  ast::ImplItemFn& a = block.items[0].fn;
  ast::ImplItemFn& c = block.items[1].fn;
  a.sig.inputs[2] = std::move(block.items[2].fn.sig.inputs[0]);
  a.sig.inputs[3] = std::move(block.items[4].fn.sig.inputs[0]);
  c.sig.inputs[1] = std::move(block.items[3].fn.sig.inputs[0]);
  ASSERT_TRUE(a.sig.inputs[2].is_receiver && a.sig.inputs[3].is_receiver &&
              c.sig.inputs[1].is_receiver);

  EXPECT_EQ(generate(block.self_ty, {&a, &c}),
            expected_report("@1:74", "invalid argument type") + " " +
                expected_report("@1:107", "invalid argument type") + " " +
                expected_report("@1:89", "invalid argument type"));
}

}  // namespace
}  // namespace velmora
