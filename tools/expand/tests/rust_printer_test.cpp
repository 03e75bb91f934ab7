/*
 * Checks `print_rust` in two ways: by lexing its output again and comparing token dumps, and by
 * comparing the printed text with the exact layout expected. The first way catches a change of
 * meaning but not of layout, since line breaks and indentation do not reach the tokens; the second
 * pins both for short inputs. Input comes from `lex_ok`, except where a test needs spacings the
 * lexer would not produce and pushes the tokens by hand.
 */
#include "rust_printer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"
#include "testing/token_support.h"

namespace velmora::expand_tool {
namespace {

using testing::lex_ok;

// What printing may change: a character alone before `,` or `;`, and the `#`
// of `#!`, come back joint, which no operator and no parser tells apart; the
// dump shows those as joint whatever they were.
std::string shapes_up_to_separators(TokenStream tokens) {
  // Writing the bound as `i + 1 < size` keeps an empty stream out of the loop, where `size - 1`
  // would wrap. The last token has no successor, so its spacing is left as it is.
  for (size_t i = 0; i + 1 < tokens.size(); ++i) {
    const Token& next = tokens[i + 1];
    bool separator = next.is_punct(',') || next.is_punct(';');
    if (tokens[i].is_punct() && (separator || (tokens[i].is_punct('#') && next.is_punct('!')))) {
      tokens[i].set_spacing(Spacing::Joint);
    }
  }
  return velmora::testing::token_dump(tokens);
}

// Printing must not change what the tokens are: every delimiter, every
// literal, every spacing that matters comes back when the text is lexed again.
TEST(RustPrinterTest, PrintedCodeLexesBackToTheSameTokens) {
  // Several sources hold pairs that differ only in spacing. In `a & &b` the first `&` is alone,
  // while in `&&z` it is joint, so a printer that dropped the space would turn one into the other
  // and the dumps would differ.
  const std::vector<std::string> sources = {
      "fn f<'a, T: Iterator<Item = Vec<u8>>>(x: &'a T) -> Result<(), E> where T: 'a { x }",
      "impl !Send for X {} impl<T> ::core::ops::Add for S<T> { type Output = Self; }",
      "fn g() { let (a, b) = (x.0.1, y .0); a..=b; 1 .max(2); -1 - -x; a && &b; c as u8 }",
      "match v { A::B(x) => x, _ if x >= 1 => { y } } 'outer: loop { break 'outer; }",
      "#![inner] /// doc\n/** block */ #[derive(Debug)] pub(crate) struct r#type { r#fn: u8 }",
      "const S: &str = r#\"a\"b\"#; const B: &[u8] = b\"x\\n\"; const C: char = '\\'';",
      "m! { a => $b } m!(x); <T as Trait>::f(); Self::g::<u8>(); self.h()?.i",
      "|x| x + 1; move || {}; x = *y; x += 1; x <<= 2; x->y; a::<>::b; 1e3f32; 0x1fusize;",
      "enum E { A = 1, B(u8), C { x: u8 }, } union U { a: u8 }",
      "struct S { a: Vec<u8>, b: &'a [&'static str; 2], c: *const u8 } type T = X<Y>;",
      "fn h() { if a < b && c > d { !x; -y; &&z; a & &b; *p = a * b; } f::<u8>(); }",
  };
  for (const std::string& source : sources) {
    TokenStream tokens = lex_ok(source);
    std::string printed = print_rust(tokens);
    // Both sides go through the same normalisation, so only differences that matter remain. The
    // helper edits the stream it is given, hence the clone.
    EXPECT_EQ(shapes_up_to_separators(lex_ok(printed)), shapes_up_to_separators(tokens.clone()))
        << source << "\nprinted:\n"
        << printed;
  }
}

TEST(RustPrinterTest, AlonePunctuationStaysApartFromTheNext) {
  // Generated tokens need not follow the lexer's rule; `=` alone then `>`
  // alone must not print as `=>`.
  TokenStream tokens;
  tokens.push_punct('=', Spacing::Alone, Span::call_site());
  tokens.push_punct('>', Spacing::Alone, Span::call_site());
  // The joint `:` must touch the next one to form `::`, while the alone `>` before it still gets
  // its space.
  tokens.push_punct(':', Spacing::Joint, Span::call_site());
  tokens.push_punct(':', Spacing::Alone, Span::call_site());
  tokens.push_ident("core", false, Span::call_site());
  EXPECT_EQ(print_rust(tokens), "= > ::core\n");
}

TEST(RustPrinterTest, BreaksLinesAfterStatementsBlocksAndAttributes) {
  struct Case {
    std::string source;
    std::string printed;
  };
  // The expected text ends each statement, item and attribute with a newline. A `;` inside
  // brackets, as in `[u8; 4]`, breaks nothing, and empty braces stay on one line as `{}`. An empty
  // stream prints as nothing, without even a final newline.
  const std::vector<Case> cases = {
      {"#[derive(Debug)] pub struct S { pub a: u32, b: [u8; 4], } struct T(u8);",
       "#[derive(Debug)]\npub struct S {\n    pub a: u32,\n    b: [u8; 4],\n}\nstruct T(u8);\n"},
      {"impl X for Y { fn f(&self) -> u8 { self.a.b(1) } fn g() {} }",
       "impl X for Y {\n    fn f(&self) -> u8 {\n        self.a.b(1)\n    }\n    fn g() {}\n}\n"},
      {"::core::compile_error! { \"m\" } mod m { #![allow(x)] }",
       "::core::compile_error! {\n    \"m\"\n}\nmod m {\n    #![allow(x)]\n}\n"},
      {"impl<T> Compare<S<T>> for H { fn f(a: &'static T, b: *const u8) -> Result<(), E> {} }",
       "impl<T> Compare<S<T>> for H {\n    fn f(a: &'static T, b: *const u8) -> Result<(), E> "
       "{}\n}\n"},
      {"", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(print_rust(lex_ok(c.source)), c.printed) << c.source;
}

// Edition 2015 names things with `dyn`; it is a keyword only before a bound.
TEST(RustPrinterTest, DynIsAKeywordOnlyBeforeABound) {
  struct Case {
    std::string source;
    std::string printed;
  };
  // A path, a lifetime, an identifier or `?` may follow `dyn`: `dyn::Foo` stays a name, the other
  // three start a bound. The spaces in `Tr >` and `? Sized` are part of the exact output; they
  // leave the tokens unchanged.
  const std::vector<Case> cases = {
      {"struct S(dyn::Foo, Box<dyn Tr>, &'a dyn 'b + Tr, Box<dyn ?Sized>);",
       "struct S(dyn::Foo, Box<dyn Tr >, &'a dyn 'b + Tr, Box<dyn ? Sized>);\n"},
      {"fn dyn(dyn: u8) { dyn.f(); dyn!(x); }",
       "fn dyn(dyn: u8) {\n    dyn.f();\n    dyn!(x);\n}\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(print_rust(lex_ok(c.source)), c.printed) << c.source;
}

TEST(RustPrinterTest, DeepNestingStopsIndentingAtALimit) {
  std::string source;
  for (int i = 0; i < 40; ++i)
    source += "mod m { ";
  source += "struct S;";
  for (int i = 0; i < 40; ++i)
    source += " }";
  std::string printed = print_rust(lex_ok(source));
  // At full depth `struct S;` would be indented by 4 * 40 = 160 spaces. Indentation stops at 32
  // levels, so it gets exactly 128, and the second check rules out a longer run of spaces
  // anywhere.
  EXPECT_NE(printed.find("\n" + std::string(4 * 32, ' ') + "struct S;\n"), std::string::npos);
  EXPECT_EQ(printed.find(std::string(4 * 32 + 1, ' ')), std::string::npos);
}

TEST(RustPrinterTest, DocCommentsPrintAsAttributesOnTheirOwnLines) {
  std::string printed = print_rust(lex_ok("mod m {\n//! Inner.\n/// Outer.\nfn f() {} }"));
  // Position 0 ties the match to the start of the output. The searches stop at `doc = `, leaving
  // the spelling of the doc string open, and the leading `]` shows that the previous attribute
  // ended its line.
  EXPECT_EQ(printed.find("mod m {\n    #![doc = "), 0u) << printed;
  EXPECT_NE(printed.find("]\n    #[doc = "), std::string::npos) << printed;
  EXPECT_NE(printed.find("]\n    fn f() {}\n}\n"), std::string::npos) << printed;
}

}  // namespace
}  // namespace velmora::expand_tool
