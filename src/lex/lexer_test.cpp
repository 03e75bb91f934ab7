/*
 * Checks the lexer from the outside: tokens, spacing, spans, fault messages with their positions,
 * and the differences between editions. Most tests are tables of source and expected dump; `dump`
 * writes a stream as one line of words and `where` writes a span as text, so both compare as plain
 * strings. Tests that index into a stream first assert its dump or its size, since the later
 * indices depend on it. The value reader for string literals is tested at the end.
 */
#include "lex/lexer.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "lex/literal_check.h"
#include "testing/token_support.h"

namespace velmora {
namespace {

using testing::lex_text;
using testing::Source;

// The switch has no default, so a compiler that warns about unhandled enumerators can point out a
// new kind; such a kind would print as `?`.
const char* kind_name(LiteralKind kind) {
  switch (kind) {
    case LiteralKind::Str:
      return "Str";
    case LiteralKind::RawStr:
      return "RawStr";
    case LiteralKind::ByteStr:
      return "ByteStr";
    case LiteralKind::RawByteStr:
      return "RawByteStr";
    case LiteralKind::CStr:
      return "CStr";
    case LiteralKind::RawCStr:
      return "RawCStr";
    case LiteralKind::Char:
      return "Char";
    case LiteralKind::Byte:
      return "Byte";
    case LiteralKind::Integer:
      return "Integer";
    case LiteralKind::Float:
      return "Float";
    case LiteralKind::Verbatim:
      return "Verbatim";
  }
  return "?";
}

// One word per token: `name`, `r#name`, a punct as its character with `j`
// after it when joint, `Kind(text)` or `Kind(text;suffix)`, and delimiters.
std::string dump(const TokenStream& tokens) {
  std::string out;
  for (const Token& token : tokens) {
    // The space goes before each word except the first, so an empty stream dumps as an empty
    // string.
    if (!out.empty()) out += ' ';
    switch (token.kind()) {
      case TokenKind::Ident:
        // `display_text` puts back the `r#` that `text` leaves out, which keeps raw names apart
        // from plain ones in the dump.
        out += token.display_text();
        break;
      case TokenKind::Punct:
        out += token.punct();
        if (token.spacing() == Spacing::Joint) out += 'j';
        break;
      case TokenKind::Literal: {
        const std::string_view text = token.text();
        // Splits the text at the suffix: `0xff_u8` has 7 characters and a suffix of 2, so the body
        // is `0xff_` and the word reads `Integer(0xff_;u8)`.
        const size_t body = text.size() - token.suffix_len();
        out += kind_name(token.literal_kind());
        out += '(';
        out += text.substr(0, body);
        if (body < text.size()) out.append(";").append(text.substr(body));
        out += ')';
        break;
      }
      case TokenKind::GroupOpen:
        out += open_text(token.delimiter());
        break;
      case TokenKind::GroupClose:
        out += close_text(token.delimiter());
        break;
    }
  }
  return out;
}

// Uses the default edition. An error becomes part of the returned string, so a row that fails to
// lex shows its message in the mismatch.
std::string lex_dump(std::string_view source) {
  SpanTable spans;
  Result<TokenStream> lexed = lex(source, spans);
  if (!lexed.ok()) return "error: " + lexed.error().messages().front().text;
  return dump(lexed.value());
}

// "line:column-line:column" of a span.
std::string where(const SpanTable& spans, Span span) {
  // A handle the table does not hold must not be looked up, so it gets a text of its own.
  if (!spans.has(span)) return "no span";
  const SourceRange& range = spans.range(span);
  return std::to_string(range.start.line) + ":" + std::to_string(range.start.column) + "-" +
         std::to_string(range.end.line) + ":" + std::to_string(range.end.column);
}

struct Case {
  std::string source;
  std::string tokens;
};

// Prints the source next to each mismatch, because the loop alone would not tell which row failed.
// `EXPECT_EQ` lets the remaining rows run.
void expect_dumps(const std::vector<Case>& cases) {
  for (const Case& c : cases)
    EXPECT_EQ(lex_dump(c.source), c.tokens) << c.source;
}

// The dot rows are the subtle ones. A dot joins a number only if neither a second dot nor an
// identifier follows: `2.` is a float, while `1..2`, `1.foo` and `2.e3` begin with an integer. The
// lexer knows nothing of field access, so `x.0.1` holds the float `0.1`. A suffix does not change
// the kind either: `1f32` is an integer with suffix `f32`.
TEST(Lexer, Literals) {
  expect_dumps({
      {R"('a' '\n' '\'' '\u{1F600}' 'é')",
       R"(Char('a') Char('\n') Char('\'') Char('\u{1F600}') Char('é'))"},
      {R"(b'a' b'\xff' b'\'')", R"(Byte(b'a') Byte(b'\xff') Byte(b'\''))"},
      {R"("a\"b\\c\n" "" "it's")", R"(Str("a\"b\\c\n") Str("") Str("it's"))"},
      {"\"line\\\n   continued\"", "Str(\"line\\\n   continued\")"},
      {R"(b"bytes\x00\xff")", R"(ByteStr(b"bytes\x00\xff"))"},
      {R"(r"raw\n" r#"a "quoted" b"# r###"x"##y"###)",
       R"(RawStr(r"raw\n") RawStr(r#"a "quoted" b"#) RawStr(r###"x"##y"###))"},
      {R"(br"x" br#"y"#)", R"(RawByteStr(br"x") RawByteStr(br#"y"#))"},
      {R"(c"c\u{e9}" cr"z" cr#"w"#)", R"(CStr(c"c\u{e9}") RawCStr(cr"z") RawCStr(cr#"w"#))"},
      {"0 12 1_000 0x1F 0o17 0b1010 0xff_u8",
       "Integer(0) Integer(12) Integer(1_000) Integer(0x1F) Integer(0o17) Integer(0b1010) "
       "Integer(0xff_;u8)"},
      {"1u8 3usize 1f32 7i128", "Integer(1;u8) Integer(3;usize) Integer(1;f32) Integer(7;i128)"},
      {"1.5 1e3 1E+3 1.0e-3f64 2. 0.1f32 1_0.0_1",
       "Float(1.5) Float(1e3) Float(1E+3) Float(1.0e-3;f64) Float(2.) Float(0.1;f32) "
       "Float(1_0.0_1)"},
      {"1..2", "Integer(1) .j . Integer(2)"},
      {"1.foo 1._x 2.e3", "Integer(1) . foo Integer(1) . _x Integer(2) . e3"},
      {"x.0.1", "x . Float(0.1)"},
      {"1.0.1", "Float(1.0) . Integer(1)"},
      {R"("suffixed"sfx 'c'x)", R"(Str("suffixed";sfx) Char('c';x))"},
      {"\"two\r\nlines\"", "Str(\"two\nlines\")"},  // CR LF read as LF
  });
}

// `b`, `c`, `br`, `cr` and `r` are literal prefixes only when a quote or `#` follows at once;
// alone they are ordinary names. In a dump a lifetime shows as two words, `'j` and its name.
TEST(Lexer, IdentifiersAndLifetimes) {
  expect_dumps({
      {"fn self Self crate super _ _x x1", "fn self Self crate super _ _x x1"},
      {"r#type r#fn r#x", "r#type r#fn r#x"},
      {"café naïve αβ _é", "café naïve αβ _é"},
      {"b c br cr r bx", "b c br cr r bx"},
      {"'a 'static '_ 'r#a 'é", "'j a 'j static 'j _ 'j r#a 'j é"},
      {"<'a, T: 'a>", "< 'j a , T : 'j a >"},
  });
}

// A repeated name shares the text of an earlier occurrence; raw and plain
// names, and the thousands of names that share the lexer's slots, stay apart.
TEST(Lexer, RepeatedNamesShareTheirTexts) {
  // Gives six tokens: `a`, `r#a`, the apostrophe, the lifetime's `a`, `a` and `r#a`.
  std::string source = "a r#a 'a a r#a";
  // Far more names than the lexer has slots (1024), so many must share one and push each other
  // out. The second round then checks that a lookup in a slot now held by another name still gives
  // the right text.
  constexpr int kNames = 5000;
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < kNames; ++i)
      source += " n" + std::to_string(i);
  }
  const Source lexed = lex_text(source);
  const TokenStream& tokens = lexed.tokens;
  ASSERT_EQ(tokens.size(), 6 + 2 * kNames);
  // Compares addresses, not characters: equal pointers show that the text was stored once.
  EXPECT_EQ(tokens[0].text().data(), tokens[4].text().data());
  EXPECT_EQ(tokens[1].text().data(), tokens[5].text().data());
  // The characters are the same, but the raw and the plain name are stored separately.
  EXPECT_NE(tokens[0].text().data(), tokens[1].text().data());
  EXPECT_EQ(tokens[3].text().data(), tokens[0].text().data());  // the lifetime's name
  // One flag per token of the first line; the entry for the apostrophe is a filler that the loop
  // skips.
  const bool raw[] = {false, true, false, false, false, true};
  for (size_t i = 0; i < 6; ++i) {
    if (i == 2) continue;  // the lifetime's `'`
    EXPECT_EQ(tokens[i].raw(), raw[i]) << i;
    EXPECT_EQ(tokens[i].text(), "a") << i;
  }
  // The names start at index 6, and the remainder maps the second round back to the same numbers.
  for (size_t i = 0; i < 2 * kNames; ++i)
    ASSERT_EQ(tokens[6 + i].text(), "n" + std::to_string(i % kNames)) << i;
}

// What counts is the next token, not just the next character. In `&'a` the apostrophe begins a
// lifetime, so `&` stays alone, and `+'a'` is the same with a character literal. A comment between
// two `+` separates them as a space would. In `x;/// d` the `#` made from the doc comment does not
// make `;` joint.
TEST(Lexer, SpacingIsJointOnlyBeforeAdjacentPunctuation) {
  expect_dumps({
      {"::", ":j :"},
      {"a::b", "a :j : b"},
      {"=> -> == != <= >>= ...", "=j > -j > =j = !j = <j = >j >j = .j .j ."},
      {"& &'a &x &(x)", "& & 'j a & x & ( x )"},
      {"#[a] #![b]", "# [ a ] #j ! [ b ]"},
      {"f()?;", "f ( ) ?j ;"},
      {"(x?)", "( x ? )"},
      {"a + + b", "a + + b"},
      {"+/* c */+ +// c\n+", "+ + + +"},
      {"+'a' +1 +\"s\"", "+ Char('a') + Integer(1) + Str(\"s\")"},
      {"x;/// d\n", "x ; # [ doc = Str(\" d\") ]"},
      {"$x @ ~ ^ % | ; ,", "$ x @ ~ ^ % | ; ,"},
  });
}

TEST(Lexer, CommentsAndDocComments) {
  expect_dumps({
      {"// plain\na /* b /* nested */ c */ d", "a d"},
      {"/// outer\nx", R"(# [ doc = Str(" outer") ] x)"},
      {"//! inner\nx", R"(# ! [ doc = Str(" inner") ] x)"},
      {"///\nx", R"(# [ doc = Str("") ] x)"},
      {"/// it's \"q\"", R"(# [ doc = Str(" it\'s \"q\"") ])"},
      {"/// tab\there \\ é\xCC\x81", R"(# [ doc = Str(" tab\there \\ é\u{301}") ])"},
      {"/** block\n  text */", R"(# [ doc = Str(" block\n  text ") ])"},
      {"/*! inner block */", R"(# ! [ doc = Str(" inner block ") ])"},
      {"/*!*/", R"(# ! [ doc = Str("") ])"},
      {"/// crlf\r\nx", R"(# [ doc = Str(" crlf") ] x)"},
      {"//// four\n/**/ /***/ /*** x */ a", "a"},
      {"/** /* nested */ */", R"(# [ doc = Str(" /* nested */ ") ])"},
  });
}

TEST(Lexer, GroupsCarryOpeningClosingAndWholeSpans) {
  const Source lexed = lex_text("f(a,\n  [b]) {}");
  const TokenStream& t = lexed.tokens;
  // Fixes the indices used below: the parenthesis is 1, the bracket 4, the closing parenthesis 7
  // and the brace 8.
  ASSERT_EQ(dump(t), "f ( a , [ b ] ) { }");
  const Token& paren = t[1];
  ASSERT_TRUE(paren.is_group_open(Delimiter::Parenthesis));
  // Counts every entry between the two delimiters, nested ones included: `a`, `,`, `[`, `b` and
  // `]`.
  EXPECT_EQ(paren.inner_size(), 5u);
  EXPECT_EQ(where(lexed.spans, paren.span), "1:1-1:2");
  EXPECT_EQ(where(lexed.spans, paren.close_span()), "2:5-2:6");
  EXPECT_EQ(where(lexed.spans, paren.whole_span()), "1:1-2:6");
  EXPECT_EQ(t[7].span, paren.close_span());  // the GroupClose entry
  const Token& bracket = t[4];
  EXPECT_EQ(where(lexed.spans, bracket.span), "2:2-2:3");
  EXPECT_EQ(where(lexed.spans, bracket.whole_span()), "2:2-2:5");
  EXPECT_EQ(where(lexed.spans, t[5].span), "2:3-2:4");
  const Token& brace = t[8];
  // An empty group has no inner entries, yet its whole span still covers both braces.
  EXPECT_EQ(brace.inner_size(), 0u);
  EXPECT_EQ(where(lexed.spans, brace.whole_span()), "2:7-2:9");
  EXPECT_EQ(where(lexed.spans, t[3].span), "1:3-1:4");  // `,`
}

// One table serves sources lexed one after another: each one's positions
// count from its own start, whatever came before it, and the end of a source
// stays on its last line.
TEST(SpanTable, EachSourceCountsItsOwnLinesAndScalars) {
  // Handles are numbered from 1 in the order the spans are added, across all three sources: 1 and
  // 2 come from the first, 3 and 4 from the second, 5 and 6 from the third.
  SpanTable spans;
  ASSERT_TRUE(lex("é\nab", spans).ok());
  const size_t first = spans.size();
  // A failed run still leaves its spans behind: `x` takes handle 3 and the error handle 4, so the
  // next source begins at 5.
  ASSERT_FALSE(lex("x 😀y", spans).ok());  // `😀` starts no token
  ASSERT_TRUE(lex("\n\n  é b", spans).ok());
  ASSERT_EQ(first, 2u);
  EXPECT_EQ(where(spans, Span{1}), "1:0-1:1");  // é
  EXPECT_EQ(where(spans, Span{2}), "2:0-2:2");  // ab, ending its source
  EXPECT_EQ(where(spans, Span{3}), "1:0-1:1");  // x
  EXPECT_EQ(where(spans, Span{4}), "1:2-1:3");  // the error at 😀
  // Offsets are bytes: `x` and the space take 2 and the emoji 4, so it ends at 6 although it fills
  // one column.
  EXPECT_EQ(spans.range(Span{4}).end.offset, 6u);
  EXPECT_EQ(where(spans, Span{5}), "3:2-3:3");  // é
  EXPECT_EQ(where(spans, Span{6}), "3:4-3:5");  // b
  // Two line feeds, two spaces, the two bytes of `é` and a space come before `b`, which makes 7.
  // The count starts again at 0 for this source.
  EXPECT_EQ(spans.range(Span{6}).start.offset, 7u);
}

TEST(Lexer, TokenSpans) {
  const Source lexed = lex_text("é = \"😀\" x\n  'ab::c 1u8");
  const TokenStream& t = lexed.tokens;
  ASSERT_EQ(dump(t), "é = Str(\"😀\") x 'j ab :j : c Integer(1;u8)");
  // Columns count scalar values, offsets bytes.
  EXPECT_EQ(where(lexed.spans, t[0].span), "1:0-1:1");
  EXPECT_EQ(where(lexed.spans, t[1].span), "1:2-1:3");
  // `é` takes 2 bytes and the space 1, so `=` starts at byte 3 but at column 2.
  EXPECT_EQ(lexed.spans.range(t[1].span).start.offset, 3u);
  EXPECT_EQ(where(lexed.spans, t[2].span), "1:4-1:7");
  EXPECT_EQ(where(lexed.spans, t[3].span), "1:8-1:9");
  // The emoji takes 4 bytes in one column, so the distance between byte and column has grown from
  // 1 to 4 here.
  EXPECT_EQ(lexed.spans.range(t[3].span).start.offset, 12u);
  // Both tokens of a lifetime carry the whole lifetime's span.
  EXPECT_EQ(t[4].span, t[5].span);
  EXPECT_EQ(where(lexed.spans, t[4].span), "2:2-2:5");
  EXPECT_EQ(where(lexed.spans, t[6].span), "2:5-2:6");
  EXPECT_EQ(where(lexed.spans, t[7].span), "2:6-2:7");
  EXPECT_EQ(where(lexed.spans, t[9].span), "2:9-2:12");
}

TEST(Lexer, DocCommentTokensCarryTheCommentSpan) {
  const Source lexed = lex_text("x\n  //! doc\n/** b\n */ y");
  const TokenStream& t = lexed.tokens;
  ASSERT_EQ(dump(t), R"(x # ! [ doc = Str(" doc") ] # [ doc = Str(" b\n ") ] y)");
  // Entries 1 to 7 are all the tokens made from `//! doc`, from `#` to the closing bracket. None
  // of them has text of its own in the source, so each one points at the comment.
  for (size_t i = 1; i <= 7; ++i)
    EXPECT_EQ(where(lexed.spans, t[i].span), "2:2-2:9") << i;
  EXPECT_EQ(where(lexed.spans, t[3].close_span()), "2:2-2:9");
  EXPECT_EQ(where(lexed.spans, t[3].whole_span()), "2:2-2:9");
  EXPECT_EQ(where(lexed.spans, t[9].whole_span()), "3:0-4:3");
  EXPECT_EQ(where(lexed.spans, t[14].span), "4:4-4:5");
}

TEST(Lexer, CrLfLineEndingsReadAsLf) {
  const Source lexed = lex_text("/// a\r\nx \"b\r\nc\" y");
  const TokenStream& t = lexed.tokens;
  ASSERT_EQ(dump(t), "# [ doc = Str(\" a\") ] x Str(\"b\nc\") y");
  // The span covers the five characters of `/// a`; the CR of the line ending is not part of the
  // comment.
  EXPECT_EQ(where(lexed.spans, t[0].span), "1:0-1:5");
  EXPECT_EQ(where(lexed.spans, t[6].span), "2:0-2:1");
  EXPECT_EQ(where(lexed.spans, t[7].span), "2:2-3:2");
  EXPECT_EQ(where(lexed.spans, t[8].span), "3:3-3:4");
}

// `position` has the form that `where` returns: lines count from 1, columns from 0, and the end is
// exclusive.
struct ErrorCase {
  std::string source;
  std::string message;
  std::string position;
};

TEST(Lexer, FaultsAreErrorsAtTheirPosition) {
  // The position shows which part is blamed. An unterminated `b"` or `c"` string starts after its
  // prefix, an unterminated raw string at its `r`. A mismatch is at the closer, an unclosed group
  // at the innermost opener. An empty character literal has a span of no width between its quotes.
  // In the row with 256 `#` the end column is 1 + 256 + 3 + 256 = 516. A truncated UTF-8 sequence
  // fills one column.
  const ErrorCase cases[] = {
      {"a \xFF b", "source is not valid UTF-8", "1:2-1:3"},
      {"é\n \xE2\x82", "source is not valid UTF-8", "2:1-2:2"},
      {"x \"open", "unterminated double quote string", "1:2-1:7"},
      {"b\"open", "unterminated double quote byte string", "1:1-1:6"},
      {"c\"open", "unterminated C string", "1:1-1:6"},
      {"r#\"open\"", "unterminated raw string", "1:0-1:8"},
      {"x '\\u{41}", "unterminated character literal", "1:2-1:9"},
      {"'", "unterminated character literal", "1:0-1:1"},
      {"'\\n", "unterminated character literal", "1:0-1:3"},
      {"b'a", "unterminated byte constant", "1:1-1:3"},
      {"a /* /* */", "unterminated block comment", "1:2-1:10"},
      {"/** doc", "unterminated block doc-comment", "1:0-1:7"},
      {"fn f(]", "mismatched closing delimiter `]`", "1:5-1:6"},
      {"{ ( }", "mismatched closing delimiter `}`", "1:4-1:5"},
      {"{\n  (", "unclosed delimiter `(`", "2:2-2:3"},
      {"{ x", "unclosed delimiter `{`", "1:0-1:1"},
      {"a ]", "unexpected closing delimiter `]`", "1:2-1:3"},
      {"() )", "unexpected closing delimiter `)`", "1:3-1:4"},
      {"a \\ b", "unknown start of token: \\", "1:2-1:3"},
      {"é €", "unknown start of token: \\u{20ac}", "1:2-1:3"},
      {"\x01", "unknown start of token: \\u{1}", "1:0-1:1"},
      {"r#self", "`self` cannot be a raw identifier", "1:0-1:6"},
      {"r#_", "`_` cannot be a raw identifier", "1:0-1:3"},
      {"'r#crate", "`crate` cannot be a raw lifetime", "1:0-1:8"},
      {"'1a", "lifetimes cannot start with a number", "1:0-1:3"},
      {"foo#", "prefix `foo` is unknown", "1:0-1:3"},
      {"bar\"x\"", "prefix `bar` is unknown", "1:0-1:3"},
      {"'a#", "prefix `'a` is unknown", "1:0-1:2"},
      {"x'y'", "prefix `x` is unknown", "1:0-1:1"},
      {"r#1", "found invalid character; only `#` is allowed in raw string delimitation: 1",
       "1:0-1:3"},
      {"r#\n", "found invalid character; only `#` is allowed in raw string delimitation: \\n",
       "1:0-2:0"},
      {std::string("r") + std::string(256, '#') + "\"x\"" + std::string(256, '#'),
       "too many `#` symbols: raw strings may be delimited by up to 255 `#` symbols, but found 256",
       "1:0-1:516"},
      {"''", "empty character literal", "1:1-1:1"},
      {"'ab'", "character literal may only contain one codepoint", "1:0-1:4"},
      {"'r#a'", "character literal may only contain one codepoint", "1:0-1:5"},
      {"b''", "empty character literal", "1:2-1:2"},
      {"'''", "character constant must be escaped: `'`", "1:1-1:2"},
      {"'\t'", "character constant must be escaped: `\\t`", "1:1-1:2"},
      {R"("a\qb")", "unknown character escape: `q`", "1:3-1:4"},
      {R"(b"\q")", "unknown byte escape: `q`", "1:3-1:4"},
      {R"("\x8")", "numeric character escape is too short", "1:1-1:4"},
      {R"("\x8g")", "invalid character in numeric character escape: `g`", "1:4-1:5"},
      {R"("\x80")", "out of range hex escape", "1:1-1:5"},
      {R"('\u{D800}')", "invalid unicode character escape", "1:1-1:9"},
      {R"("\u{110000}")", "invalid unicode character escape", "1:1-1:11"},
      {R"("\u{1234567}")", "overlong unicode escape", "1:1-1:12"},
      {R"("\u41")", "incorrect unicode escape sequence", "1:1-1:4"},
      {R"("\u{}")", "empty unicode escape", "1:1-1:5"},
      {R"("\u{_1}")", "invalid start of unicode escape: `_`", "1:4-1:5"},
      {R"("\u{4g}")", "invalid character in unicode escape: `g`", "1:5-1:6"},
      {R"("\u{41")", "unterminated unicode escape", "1:1-1:6"},
      {R"(b"\u{41}")", "unicode escape in byte string", "1:2-1:8"},
      {"b\"é\"", "non-ASCII character in byte string literal", "1:2-1:3"},
      {"br\"é\"", "non-ASCII character in raw byte string literal", "1:3-1:4"},
      {"b'é'", "non-ASCII character in byte literal", "1:2-1:3"},
      {R"(c"a\0")", "null characters in C string literals are not supported", "1:3-1:5"},
      {"\"a\rb\"", "bare CR not allowed in string, use `\\r` instead", "1:2-1:3"},
      {"r\"a\rb\"", "bare CR not allowed in raw string", "1:3-1:4"},
      {"/// a\rb", "bare CR not allowed in doc-comment", "1:5-1:6"},
      {"0x", "no valid digits found for number", "1:0-1:2"},
      {"0b102", "invalid digit for a base 2 literal", "1:4-1:5"},
      {"0o78", "invalid digit for a base 8 literal", "1:3-1:4"},
      {"1e", "expected at least one digit in exponent", "1:0-1:2"},
      {"1.5e+", "expected at least one digit in exponent", "1:0-1:5"},
      {"0x1.5", "hexadecimal float literal is not supported", "1:0-1:5"},
      {"0b1e3", "binary float literal is not supported", "1:0-1:5"},
      {"\"x\"_", "underscore literal suffix is not allowed", "1:3-1:4"},
      {"x\n\n  \"a\\qb\"", "unknown character escape: `q`", "3:5-3:6"},
  };
  for (const ErrorCase& c : cases) {
    // A new table per row, so that positions belong to that source alone.
    SpanTable spans;
    Result<TokenStream> lexed = lex(c.source, spans);
    if (lexed.ok()) {
      // Reading the error of a successful result would be wrong, so the row is recorded as failed
      // and skipped, and the others still run. `PrintToString` makes control characters in the
      // source visible.
      ADD_FAILURE() << "lexed without error: " << ::testing::PrintToString(c.source);
      continue;
    }
    const std::vector<ErrorMessage>& messages = lexed.error().messages();
    // Stops the test if it fails, because the lines below read the first message.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, c.message) << c.source;
    // The message names a first and a last span; for a lexer fault both are the same handle.
    EXPECT_EQ(messages[0].start, messages[0].end);
    EXPECT_EQ(where(spans, messages[0].start), c.position) << c.source;
  }
}

// The dump of `source` lexed as `edition`, or its error and position.
std::string lex_outcome(std::string_view source, Edition edition) {
  SpanTable spans;
  Result<TokenStream> lexed = lex(source, spans, edition);
  // Unlike `lex_dump`, this adds the position to the error, because the editions can agree on a
  // message and still need their spans checked.
  if (lexed.ok()) return dump(lexed.value());
  const ErrorMessage& message = lexed.error().messages().front();
  return "error: " + message.text + " at " + where(spans, message.start);
}

// Each row as rustc 1.95 lexes it in editions 2015, 2018, 2021 and 2024.
TEST(Lexer, EditionsDifferOnPrefixesRawLifetimesCStringsAndGuardedStrings) {
  // One row holds three expectations for four editions; the first is tested against both 2015 and
  // 2018.
  struct EditionCase {
    std::string source;
    std::string before_2021;  // 2015 and 2018 alike
    std::string in_2021;
    std::string in_2024;
  };
  const std::string unknown_a = "error: prefix `a` is unknown at 1:1-1:2";
  // Before 2021 a prefix that no literal claims is simply an identifier, so `c"x"` is `c` and a
  // string. From 2021 it is a C string, and `a"x"` is an error. In 2024 a guarded string is one
  // error that covers all of it, including the `y` that follows `#"x"#` directly. Of `###` only
  // the first two characters are blamed.
  const EditionCase cases[] = {
      {"#a#b", "# a # b", unknown_a, unknown_a},
      {"a\"x\" a'x'", "a Str(\"x\") a Char('x')", "error: prefix `a` is unknown at 1:0-1:1",
       "error: prefix `a` is unknown at 1:0-1:1"},
      {"'a#b", "'j a # b", "error: prefix `'a` is unknown at 1:0-1:2",
       "error: prefix `'a` is unknown at 1:0-1:2"},
      {"k#x", "k # x", "error: prefix `k` is unknown at 1:0-1:1",
       "error: prefix `k` is unknown at 1:0-1:1"},
      {"'r#a 'r#_", "'j r # a 'j r # _", "error: `_` cannot be a raw lifetime at 1:5-1:9",
       "error: `_` cannot be a raw lifetime at 1:5-1:9"},
      {"'r#a", "'j r # a", "'j r#a", "'j r#a"},
      {"c\"x\" cr\"y\" cr#\"z\"#", "c Str(\"x\") cr Str(\"y\") cr # Str(\"z\") #",
       "CStr(c\"x\") RawCStr(cr\"y\") RawCStr(cr#\"z\"#)",
       "CStr(c\"x\") RawCStr(cr\"y\") RawCStr(cr#\"z\"#)"},
      {"c'x'", "c Char('x')", "error: prefix `c` is unknown at 1:0-1:1",
       "error: prefix `c` is unknown at 1:0-1:1"},
      {"#\"x\"#y", "# Str(\"x\") # y", "# Str(\"x\") # y",
       "error: invalid string literal at 1:0-1:6"},
      {"x ##\"a\"## y", "x #j # Str(\"a\") #j # y", "x #j # Str(\"a\") #j # y",
       "error: invalid string literal at 1:2-1:9"},
      {"#\"x\"", "# Str(\"x\")", "# Str(\"x\")", "error: invalid string literal at 1:0-1:4"},
      {"#[a]##x", "# [ a ] #j # x", "# [ a ] #j # x",
       "error: reserved multi-hash token is forbidden at 1:4-1:6"},
      {"###", "#j #j #", "#j #j #", "error: reserved multi-hash token is forbidden at 1:0-1:2"},
      // An unterminated guarded string is reported as the string it holds.
      {"##\"open", "error: unterminated double quote string at 1:2-1:7",
       "error: unterminated double quote string at 1:2-1:7",
       "error: unterminated double quote string at 1:2-1:7"},
      // Unchanged across editions: raw identifiers (keywords of any edition
      // among them), raw strings, byte literals, `# #`, `#!`.
      {"r#async r#dyn r#gen r#try r\"s\" br#\"b\"# b'x' # # #!\"t\"",
       "r#async r#dyn r#gen r#try RawStr(r\"s\") RawByteStr(br#\"b\"#) Byte(b'x') # # #j ! "
       "Str(\"t\")",
       "r#async r#dyn r#gen r#try RawStr(r\"s\") RawByteStr(br#\"b\"#) Byte(b'x') # # #j ! "
       "Str(\"t\")",
       "r#async r#dyn r#gen r#try RawStr(r\"s\") RawByteStr(br#\"b\"#) Byte(b'x') # # #j ! "
       "Str(\"t\")"},
      {"r#crate", "error: `crate` cannot be a raw identifier at 1:0-1:7",
       "error: `crate` cannot be a raw identifier at 1:0-1:7",
       "error: `crate` cannot be a raw identifier at 1:0-1:7"},
  };
  // The edition is appended to the failure text, because all four checks of a row share one
  // source.
  for (const EditionCase& c : cases) {
    EXPECT_EQ(lex_outcome(c.source, Edition::Rust2015), c.before_2021) << c.source << " (2015)";
    EXPECT_EQ(lex_outcome(c.source, Edition::Rust2018), c.before_2021) << c.source << " (2018)";
    EXPECT_EQ(lex_outcome(c.source, Edition::Rust2021), c.in_2021) << c.source << " (2021)";
    EXPECT_EQ(lex_outcome(c.source, Edition::Rust2024), c.in_2024) << c.source << " (2024)";
  }
}

// Whitespace and plain comments, even across a line break, may stand between `#!` and `[`. With a
// doc comment there the first line is dropped, and only `[a]` on the next line remains. A shebang
// without a line feed takes the whole source and leaves no tokens.
TEST(Lexer, ShebangLineIsSkippedUnlessAnAttributeFollows) {
  expect_dumps({
      {"#!/usr/bin/env run\nfn", "fn"},
      {"#!x y z", ""},
      {"#![allow(x)]", "#j ! [ allow ( x ) ]"},
      {"#! // comment\n[a]", "#j ! [ a ]"},
      {"#! /* comment */ [a]", "#j ! [ a ]"},
      {"#!/// doc\n[a]", "[ a ]"},  // a doc comment is no comment here
      {" #!x", "#j ! x"},           // only at the very start
  });
  const Source lexed = lex_text("#!/bin/run\n  fn");
  ASSERT_EQ(lexed.tokens.size(), 1u);
  EXPECT_EQ(where(lexed.spans, lexed.tokens[0].span), "2:2-2:4");
}

// The limits depend on the kind: `\x80` is allowed in a byte literal and `\xff` in a C string,
// while the fault table rejects `\x80` in an ordinary string. The token keeps its escapes as
// written, a line continuation included; only CR LF is changed.
TEST(Lexer, AcceptsEscapesRustcAccepts) {
  expect_dumps({
      {R"('\x7f' '\0' '\\' '\"' '\u{10FFFF}' '\u{1_F6_00}')",
       R"(Char('\x7f') Char('\0') Char('\\') Char('\"') Char('\u{10FFFF}') Char('\u{1_F6_00}'))"},
      {R"(b'\x80' c"\xff" c"é")", R"(Byte(b'\x80') CStr(c"\xff") CStr(c"é"))"},
      {"\"a\\\r\n  b\"", "Str(\"a\\\n  b\")"},
      {"r#\"a\r\nb\"#", "RawStr(r#\"a\nb\"#)"},
  });
}

TEST(Lexer, EverySpanHandleIsInTheTable) {
  const Source lexed = lex_text("/// d\nfn f<'a>(x: &'a [u8; 2]) -> u8 { x[0] }");
  // Visits closing entries as well as opening ones, so the span of each entry is checked.
  for (const Token& token : lexed.tokens) {
    EXPECT_TRUE(lexed.spans.has(token.span));
    if (token.is_group_open()) {
      EXPECT_TRUE(lexed.spans.has(token.close_span()));
      EXPECT_TRUE(lexed.spans.has(token.whole_span()));
    }
  }
}

TEST(Lexer, DeepNestingNeedsNoRecursion) {
  // Deep enough to exhaust a typical call stack if each level cost a call; the lexer keeps its
  // open groups in a vector instead.
  constexpr size_t kDepth = 100000;
  const std::string source = std::string(kDepth, '(') + "x" + std::string(kDepth, ')');
  const Source lexed = lex_text(source);
  ASSERT_EQ(lexed.tokens.size(), 2 * kDepth + 1);
  // The stream has 200001 entries; without the outermost pair that leaves 199999.
  EXPECT_EQ(lexed.tokens[0].inner_size(), 2 * kDepth - 1);
  EXPECT_EQ(where(lexed.spans, lexed.tokens[0].whole_span()),
            "1:0-1:" + std::to_string(2 * kDepth + 1));
  // The openers fill the indices from 0 to 99999, so `x` is at 100000.
  EXPECT_TRUE(lexed.tokens[kDepth].is_ident("x"));

  SpanTable spans;
  // The same depth without closers ends in the error path, where all the groups are still open.
  Result<TokenStream> unclosed = lex(std::string(kDepth, '['), spans);
  ASSERT_FALSE(unclosed.ok());
  EXPECT_EQ(unclosed.error().messages()[0].text, "unclosed delimiter `[`");
}

// The value of a string literal is what the lexer's own check reads: escapes,
// line continuations and CR LF as rustc reads them; anything that is not one
// valid string literal has none.
TEST(Lexer, StringLiteralValues) {
  // This local type hides the `Case` of the enclosing namespace. Its value is optional, so a text
  // with no value is distinct from the empty string. In the first row the length 9 is passed
  // because the value ends in a NUL, at which a plain C string would stop. The value with `A'` is
  // split in two, since `A` would otherwise be read as a further digit of the hex escape `\x80`.
  struct Case {
    std::string text;
    std::optional<std::string> value;
  } cases[] = {
      {R"("q\"b\\n\n\t\r\0")", std::string("q\"b\\n\n\t\r\0", 9)},
      {R"("\u{1F_600}\x41\'")",
       "\xF0\x9F\x98\x80"
       "A'"},
      {"\"a\\\n   b\r\nc\"", "ab\nc"},
      {R"(r#"say "hi" \n"#)", "say \"hi\" \\n"},
      {R"("x"suffix)", "x"},
      {R"("\q")", std::nullopt},
      {R"("\u{D800}")", std::nullopt},
      {R"("a" "b")", std::nullopt},
      {R"(b"bytes")", std::nullopt},
      {R"('c')", std::nullopt},
      {R"("open)", std::nullopt},
      {"", std::nullopt},
      {"ident", std::nullopt},
  };
  // A suffix does not prevent a value, so `"x"suffix` gives `x`. Byte strings, characters and two
  // literals in one text give none.
  for (const Case& c : cases)
    EXPECT_EQ(lexing::string_literal_value(c.text), c.value) << c.text;
}

}  // namespace
}  // namespace velmora
