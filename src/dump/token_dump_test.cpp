/*
 * Pins the exact text of a token dump: one line per token, two more spaces of indent per group
 * level, and a group's opening, closing and whole spans on its opening line. One test starts from
 * lexed source, one from tokens built by hand, and one feeds the sink piece by piece and compares
 * it with the dump of an equal stream.
 */
#include "dump/token_dump.h"

#include <gtest/gtest.h>

#include <sstream>

#include "testing/token_support.h"

namespace velmora {
namespace {

using testing::lex_text;
using testing::token_dump;

TEST(TokenDumpTest, DumpsLexedTokensWithTheirPositions) {
  // Columns count characters, not bytes: `é` is one column.
  const testing::Source source = lex_text("fn é(x: a::b, r#type) {\n  \"s\" 1u8 }");
  EXPECT_EQ(token_dump(source.tokens, source.spans),
            "ident fn 1:0-1:2\n"
            "ident é 1:3-1:4\n"
            "group ( 1:4-1:5 1:20-1:21 1:4-1:21\n"
            "  ident x 1:5-1:6\n"
            "  punct : alone 1:6-1:7\n"
            "  ident a 1:8-1:9\n"
            "  punct : joint 1:9-1:10\n"
            "  punct : alone 1:10-1:11\n"
            "  ident b 1:11-1:12\n"
            "  punct , alone 1:12-1:13\n"
            "  ident r#type 1:14-1:20\n"
            "group { 1:22-1:23 2:10-2:11 1:22-2:11\n"
            "  literal \"s\" 2:2-2:5\n"
            "  literal 1u8 2:6-2:9\n");
}

TEST(TokenDumpTest, DumpsGeneratedTokensAtTheCallSite) {
  const Span call = Span::call_site();
  TokenStream tokens;
  // `open_group` returns an index that `close_group` needs later, so the bracket opened second is
  // closed first.
  const size_t invisible = tokens.open_group(Delimiter::None, call);
  tokens.push_punct('#', Spacing::Alone, call);
  const size_t bracket = tokens.open_group(Delimiter::Bracket, call);
  tokens.push_ident("x", false, call);
  tokens.close_group(bracket, call, call);
  tokens.close_group(invisible, call, call);
  // The 5 is the length of the suffix `usize` within `3usize`; the dump prints the text whole.
  tokens.push_literal(LiteralKind::Integer, "3usize", 5, Span::call_site());
  // An empty table is enough, because each span here is the call site and needs no lookup.
  EXPECT_EQ(token_dump(tokens, SpanTable()),
            "group _ call_site call_site call_site\n"
            "  punct # alone call_site\n"
            "  group [ call_site call_site call_site\n"
            "    ident x call_site\n"
            "literal 3usize call_site\n");
}

// The sink writes each line as it is given the token, so that what it is
// handed in pieces dumps as the stream those pieces make.
TEST(TokenDumpTest, TheSinkDumpsPiecesAsTheStreamTheyMake) {
  const testing::Source source = lex_text("a (b [c]) d");
  const SpanTable& spans = source.spans;
  // The entries are `a ( b [ c ] ) d`, so `run[0]` is `a` and `run[1]` is the opening parenthesis,
  // whose spans the brace group borrows.
  const TokenStream& run = source.tokens;
  std::ostringstream piecewise;
  {
    // The sink lives in its own scope, so it is gone before the string is read.
    TokenDumpSink sink(&spans, piecewise);
    sink.open_group(Delimiter::Brace, run[0].span, run[1].span, run[1].whole_span());
    sink.write(run);
    sink.close_group();
    // Written after `close_group`, so this second `a` must come out without indent.
    sink.write(run[0]);
  }
  TokenStream whole;
  const size_t brace = whole.open_group(Delimiter::Brace, run[0].span);
  whole.append(run);
  whole.close_group(brace, run[1].span, run[1].whole_span());
  whole.push(run[0], run);
  EXPECT_EQ(piecewise.str(), token_dump(whole, spans));
  EXPECT_EQ(piecewise.str(),
            "group { 1:0-1:1 1:2-1:3 1:2-1:9\n"
            "  ident a 1:0-1:1\n"
            "  group ( 1:2-1:3 1:8-1:9 1:2-1:9\n"
            "    ident b 1:3-1:4\n"
            "    group [ 1:5-1:6 1:7-1:8 1:5-1:8\n"
            "      ident c 1:6-1:7\n"
            "  ident d 1:10-1:11\n"
            "ident a 1:0-1:1\n");
}

}  // namespace
}  // namespace velmora
