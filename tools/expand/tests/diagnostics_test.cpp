/*
 * Checks how compile errors inside expanded tokens become diagnostics and how those are printed.
 * The tests lex small sources, pick tokens by index to get spans, and compare the results with
 * exact text, so changing a source string means recounting its indices, columns and carets.
 */
#include "diagnostics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace velmora::expand_tool {
namespace {

using testing::lex_ok;

TEST(DiagnosticsTest, StringLiteralsGiveTheTextTheyStandFor) {
  struct Case {
    std::string literal;
    std::string value;
  };
  // The second value needs its length of 9 because it ends in a null character. In the fourth, "A"
  // is a separate literal so that the C++ compiler does not read it as part of the \x80 escape.
  // Raw strings keep their backslashes, and text that is no string literal comes back unchanged.
  const std::vector<Case> cases = {
      {R"("plain")", "plain"},
      {R"("q\"b\\n\n\t\r\0")", std::string("q\"b\\n\n\t\r\0", 9)},
      {R"("it's \'x\'")", "it's 'x'"},
      {R"("\u{301}\u{1F600}\x41")",
       "\xCC\x81\xF0\x9F\x98\x80"
       "A"},
      {"\"a\\\n   b\"", "ab"},
      {R"(r"raw\n")", "raw\\n"},
      {R"(r#"say "hi""#)", "say \"hi\""},
      {"ident", "ident"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(string_literal_value(c.literal), c.value) << c.literal;
}

TEST(DiagnosticsTest, FindsEveryReportAtTheTopLevelOfAnExpansion) {
  SpanTable spans;
  TokenStream tokens = lex_ok(
      "struct S; ::core::compile_error! { \"first\" } fn f() { ::core::compile_error! { \"no\" } }"
      "::core::compile_error! { \"at \\\"call\\\" site\" } core::compile_error! { \"no\" }",
      spans);
  // The third report (after `struct S;`, a report and `fn f() {..}`) as
  // generated code would carry it.
  size_t third = 3 + 10 + 16;
  // The first three tokens are `struct S;`, each report has 10 and the function has 16 (six of its
  // own around a report), so the third report starts at index 29.
  ASSERT_TRUE(tokens[third].is_punct(':'));
  for (size_t i = third; i < third + 10; ++i) {
    tokens[i].move_to_call_site();
  }
  CallSite call_site{tokens[0].span, tokens[2].span};
  std::vector<Diagnostic> found;
  collect_error_reports(tokens, call_site, found);
  // Of four reports, the one nested in the function body and the one without a leading `::` are
  // not collected.
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].message, "first");
  EXPECT_EQ(found[0].start, tokens[3].span);
  // Index 10 is the opening brace of the first report: `::core::compile_error!` takes indices 3 to
  // 9.
  EXPECT_EQ(found[0].end, tokens[10].span);
  EXPECT_EQ(found[1].message, "at \"call\" site");
  // Tokens moved to the call site have no place of their own in the source, so the report takes
  // the range of the call, here `struct S;`.
  EXPECT_EQ(found[1].start, call_site.start);
  EXPECT_EQ(found[1].end, call_site.end);
}

std::string render(const Diagnostic& diagnostic, const SpanTable& spans, std::string_view source) {
  std::string out;
  render_diagnostic(diagnostic, spans, "src/lib.rs", source, out);
  return out;
}

TEST(DiagnosticsTest, RendersLikeRustc) {
  std::string source = "\n\n\n\n\n\n\n\n\nmod m {\n\tunion U { a: u8 }\n}\n";
  SpanTable spans;
  TokenStream tokens = lex_ok(source, spans);
  const Token& union_keyword = tokens[3];
  ASSERT_TRUE(union_keyword.is_ident("union"));
  EXPECT_EQ(render({"unions are unsupported as contract types", "", union_keyword.span,
                    union_keyword.span},
                   spans, source),
            "error: unions are unsupported as contract types\n"
            "  --> src/lib.rs:11:2\n"
            "   |\n"
            "11 |     union U { a: u8 }\n"
            "   |     ^^^^^\n"
            "\n");
  // From the keyword to the end of the braces.
  EXPECT_EQ(render({"whole", "", union_keyword.span, tokens[5].close_span()}, spans, source),
            "error: whole\n"
            "  --> src/lib.rs:11:2\n"
            "   |\n"
            "11 |     union U { a: u8 }\n"
            "   |     ^^^^^^^^^^^^^^^^^\n"
            "\n");
}

TEST(DiagnosticsTest, FailuresWithoutAPositionNameTheFile) {
  // An empty CallSite has no position, so the output has neither line number nor source excerpt,
  // and the panic message moves to a help line.
  Diagnostic failure =
      expansion_failure(MacroKind::DeriveContractType, "bad name `1x`", CallSite{});
  EXPECT_EQ(render(failure, SpanTable(), ""),
            "error: proc-macro derive panicked\n"
            " --> src/lib.rs\n"
            " = help: message: bad name `1x`\n"
            "\n");
  SpanTable spans;
  TokenStream tokens = lex_ok("#[contracttype] struct S;", spans);
  // The call runs from `#` to the closing bracket, 15 characters and so 15 carets. An empty
  // message leaves out the help line.
  Diagnostic placed = expansion_failure(MacroKind::ContractType, "",
                                        CallSite{tokens[0].span, tokens[1].close_span()});
  EXPECT_EQ(render(placed, spans, "#[contracttype] struct S;"),
            "error: custom attribute panicked\n"
            " --> src/lib.rs:1:1\n"
            "  |\n"
            "1 | #[contracttype] struct S;\n"
            "  | ^^^^^^^^^^^^^^^\n"
            "\n");
}

}  // namespace
}  // namespace velmora::expand_tool
