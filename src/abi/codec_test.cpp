/*
 * Checks the decoder and encoder of the C interface against each other and against buffers written
 * by hand. BufferBuilder writes the expected records, `encode` and `encode_as_result` produce the
 * actual ones, and `decode_result` reads a result back into tokens. Tests that send input trees
 * back follow one order: decode with an InputTrees, seal it, then encode with it while the decoded
 * bytes are still alive. Handle 0 stands for the call site throughout, so spans that must be told
 * apart start at 1.
 */
#include "abi/codec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "testing/buffer_builder.h"
#include "testing/result_reader.h"
#include "tokens/error.h"

namespace velmora::abi {
namespace {

using testing::BufferBuilder;
using testing::decode_result;

// A literal's text with the kind and suffix expected for it. `suffix_len` counts the bytes at the
// end of `text`: `12u8` has 2 and `3usize` has 5.
struct LiteralCase {
  const char* text;
  LiteralKind kind;
  uint32_t suffix_len;
};

// Used in two ways: pushed as tokens for the round trip, and sent as bare text for the
// classification test. A kind or suffix given wrongly here therefore shows up in both.
const LiteralCase kLiterals[] = {
    {"\"text\"", LiteralKind::Str, 0},
    {"r#\"a \"quoted\" b\"#", LiteralKind::RawStr, 0},
    {"b\"bytes\"", LiteralKind::ByteStr, 0},
    {"br\"raw bytes\"", LiteralKind::RawByteStr, 0},
    {"c\"c string\"", LiteralKind::CStr, 0},
    {"cr\"raw c\"", LiteralKind::RawCStr, 0},
    {"'c'", LiteralKind::Char, 0},
    {"b'x'", LiteralKind::Byte, 0},
    {"12", LiteralKind::Integer, 0},
    {"12u8", LiteralKind::Integer, 2},
    {"0x1f", LiteralKind::Integer, 0},
    {"3usize", LiteralKind::Integer, 5},
    {"1.5", LiteralKind::Float, 0},
    {"2f32", LiteralKind::Integer, 3},  // as rustc lexes it: an integer with a float suffix
    {"2.5f64", LiteralKind::Float, 3},
    {"1e3", LiteralKind::Float, 0},
    {"\"\xC3\xA9t\xC3\xA9\"", LiteralKind::Str, 0},
};

// Every kind of entry with distinct spans, the whole wrapped in one group so
// that no strict prefix of its encoding is a complete stream.
TokenStream every_kind_of_token() {
  // Handles are given out in rising order, so a span that is lost or swapped on the way makes the
  // decoded stream differ from the original.
  TokenStream stream;
  uint32_t next = 1;
  size_t outer = stream.open_group(Delimiter::Brace, Span{next++});
  stream.push_ident("plain", false, Span{next++});
  stream.push_ident("match", true, Span{next++});
  stream.push_ident("\xC3\xA9t\xC3\xA9", false, Span{next++});
  // A call-site span among the distinct ones checks that handle 0 survives the trip as well.
  stream.push_ident("called_here", false, Span::call_site());
  stream.push_ident("$crate", false, Span{next++});
  stream.push_punct(':', Spacing::Joint, Span{next++});
  stream.push_punct(':', Spacing::Alone, Span{next++});
  // A lifetime is two tokens: a joint `'` followed by an identifier.
  stream.push_punct('\'', Spacing::Joint, Span{next++});
  stream.push_ident("a", false, Span{next++});
  for (const LiteralCase& literal : kLiterals) {
    stream.push_literal(literal.kind, literal.text, literal.suffix_len, Span{next++});
  }
  // Each delimiter gets a group holding an empty group and a comma, which covers nesting, a group
  // without contents and a token that follows a closed group.
  for (Delimiter delimiter :
       {Delimiter::Parenthesis, Delimiter::Brace, Delimiter::Bracket, Delimiter::None}) {
    size_t group = stream.open_group(delimiter, Span{next++});
    size_t empty = stream.open_group(Delimiter::Parenthesis, Span{next++});
    // `next` is read twice and advanced afterwards, because the order in which function arguments
    // are evaluated is unspecified and two `next++` could swap the close and whole spans.
    stream.close_group(empty, Span{next}, Span{next + 1});
    next += 2;
    stream.push_punct(',', Spacing::Alone, Span::call_site());
    stream.close_group(group, Span{next}, Span{next + 1});
    next += 2;
  }
  stream.close_group(outer, Span{next}, Span{next + 1});
  return stream;
}

// Without `trees` everything is written as full records; with a sealed index, unchanged input
// trees shrink to input group and input token records.
std::vector<uint8_t> encode(const TokenStream& stream, const InputTrees* trees = nullptr) {
  std::vector<uint8_t> bytes;
  encode_stream(stream, bytes, trees);
  return bytes;
}

TEST(Codec, EveryKindOfTokenRoundTripsWithItsSpansAndFlags) {
  TokenStream original = every_kind_of_token();
  Decoded decoded = decode_stream(encode(original));
  ASSERT_TRUE(decoded.ok()) << decoded.failure;
  EXPECT_TRUE(decoded.tokens == original);
}

// A literal record carries only a span and a text, so the kind and the suffix length have to be
// recovered by the decoder from the text alone.
TEST(Codec, LiteralsAreClassifiedFromTheirText) {
  for (const LiteralCase& literal : kLiterals) {
    // The builder is a temporary that lives to the end of this statement. That is long enough,
    // since the decoder copies each text and no index is given that would keep views of the bytes.
    Decoded decoded = decode_stream(BufferBuilder().literal(literal.text, 1).span());
    ASSERT_TRUE(decoded.ok()) << literal.text << ": " << decoded.failure;
    ASSERT_EQ(decoded.tokens.size(), 1u);
    EXPECT_EQ(decoded.tokens[0].literal_kind(), literal.kind) << literal.text;
    EXPECT_EQ(decoded.tokens[0].suffix_len(), literal.suffix_len) << literal.text;
  }
}

TEST(Codec, LayoutIsTheOneTheAdapterReads) {
  TokenStream stream;
  stream.push_ident("fn", true, Span{7});
  stream.push_punct('=', Spacing::Joint, Span{8});
  size_t group = stream.open_group(Delimiter::Bracket, Span{1});
  stream.push_literal(LiteralKind::Integer, "1", 0, Span::call_site());
  stream.close_group(group, Span{2}, Span{3});
  // Integers are little-endian. An identifier is a tag, a flag byte, a four-byte span, a four-byte
  // length and the text, so `fn` takes 2 + 4 + 4 + 2 = 12 bytes. A group open record holds the
  // delimiter in place of flags and then the open, close and whole spans, 14 bytes in all; the
  // close record has no spans of its own.
  std::vector<uint8_t> expected = {
      0, 1, 7, 0, 0, 0, 2,   0, 0, 0, 'f', 'n',        // raw identifier
      1, 1, 8, 0, 0, 0, '=',                           // joint punctuation
      3, 2, 1, 0, 0, 0, 2,   0, 0, 0, 3,   0,   0, 0,  // bracket group open
      2, 0, 0, 0, 0, 0, 1,   0, 0, 0, '1',             // literal at the call site
      4, 0,                                            // group close
  };
  EXPECT_EQ(encode(stream), expected);
}

TEST(Codec, EmptyBufferIsTheEmptyStream) {
  Decoded decoded = decode_stream({});
  ASSERT_TRUE(decoded.ok());
  EXPECT_TRUE(decoded.tokens.empty());
}

TEST(Codec, EveryTruncationIsRefused) {
  std::vector<uint8_t> bytes = encode(every_kind_of_token());
  // Starts at 1 because the empty prefix is a valid empty stream. A cut inside a record is refused
  // as truncated, and a cut between two records leaves the outer group open.
  for (size_t length = 1; length < bytes.size(); ++length) {
    Decoded decoded = decode_stream(std::span<const uint8_t>(bytes.data(), length));
    EXPECT_FALSE(decoded.ok()) << "prefix of " << length << " bytes";
  }
}

// `message` is a part of the expected failure and not the whole of it, so a case names the record
// offset only where the offset itself is under test.
struct MalformedCase {
  const char* what;
  BufferBuilder buffer;
  const char* message;
};

std::vector<MalformedCase> malformed_cases() {
  // Offsets follow from record sizes: an open record takes 14 bytes, so the close after it is
  // reported at byte 14, and an identifier `a` takes 2 + 4 + 4 + 1 = 11. The length `~0u` is the
  // largest a record can state. Punctuation is reported by its byte value, which is 97 for `a`.
  return {
      {"unknown tag", BufferBuilder().u8(9).u8(0), "unknown record tag 9 (record at byte 0)"},
      {"input group in an input", BufferBuilder().input_group(4), "unknown record tag 5"},
      {"input identifier in an input", BufferBuilder().input_token(4), "unknown record tag 6"},
      {"unknown identifier flag", BufferBuilder().u8(VELMORA_TAG_IDENT).u8(2).u32(1).text("a"),
       "unknown flags 2"},
      {"unknown punct flag", BufferBuilder().u8(VELMORA_TAG_PUNCT).u8(4).u32(1).u8('+'),
       "unknown flags 4"},
      {"literal flags", BufferBuilder().u8(VELMORA_TAG_LITERAL).u8(1).u32(1).text("1"),
       "unknown flags 1"},
      {"close flags", BufferBuilder().open(0, 1, 2, 3).u8(VELMORA_TAG_GROUP_CLOSE).u8(1),
       "unknown flags 1 (record at byte 14)"},
      {"unknown delimiter", BufferBuilder().open(4, 1, 2, 3).close(), "unknown delimiter 4"},
      {"close without open", BufferBuilder().ident("a", 1).close(),
       "group close without an open group (record at byte 11)"},
      {"group left open", BufferBuilder().open(0, 1, 2, 3).open(1, 4, 5, 6).close(),
       "1 group(s) left open"},
      {"text longer than the buffer", BufferBuilder().u8(VELMORA_TAG_IDENT).u8(0).u32(1).u32(~0u),
       "the token buffer ends inside a record"},
      {"empty identifier", BufferBuilder().ident("", 1), "empty text"},
      {"identifier of invalid UTF-8", BufferBuilder().ident("a\xC0\xAF", 1),
       "identifier text is not valid UTF-8"},
      {"identifier of a surrogate", BufferBuilder().ident("\xED\xA0\x80", 1),
       "identifier text is not valid UTF-8"},
      {"punct NUL", BufferBuilder().punct('\0', 1), "invalid punctuation character 0"},
      {"punct letter", BufferBuilder().punct('a', 1), "invalid punctuation character 97"},
      {"punct bracket", BufferBuilder().punct('(', 1), "invalid punctuation character 40"},
      {"literal of invalid UTF-8", BufferBuilder().literal("\"\xF5\x80\x80\x80\"", 1),
       "literal text is not valid UTF-8"},
      {"literal beyond U+10FFFF", BufferBuilder().literal("\"\xF4\x90\x80\x80\"", 1),
       "literal text is not valid UTF-8"},
  };
}

TEST(Codec, MalformedBuffersAreRefusedWithTheFault) {
  for (const MalformedCase& malformed : malformed_cases()) {
    Decoded decoded = decode_stream(malformed.buffer.span());
    ASSERT_FALSE(decoded.ok()) << malformed.what;
    EXPECT_NE(decoded.failure.find(malformed.message), std::string::npos)
        << malformed.what << ": " << decoded.failure;
    // A failure replaces the whole result, so the tokens decoded before the fault must not be
    // handed out with it.
    EXPECT_TRUE(decoded.tokens.empty()) << malformed.what;
  }
}

// What the compiler hands over: `$crate` from a `macro_rules!` expansion and
// letters of its own Unicode version, which is newer than 15.0.
TEST(Codec, EveryIdentifierTheCompilerHandsOverIsAccepted) {
  struct Case {
    const char* what;
    const char* text;
    bool raw;
  };
  // Letters beyond Unicode 15.0 must be accepted with their text and raw flag unchanged; a decoder
  // held to one Unicode version would reject valid input from a newer compiler.
  const Case cases[] = {
      {"$crate", "$crate", false},
      {"Garay letter (Unicode 16.0)", "\xF0\x90\xB5\x8A", false},
      {"Garay letter then digit", "\xF0\x90\xB5\x8A\xF0\x90\xB5\x80", false},
      {"Ol Onal letter (Unicode 16.0), raw", "\xF0\x9E\x97\x90", true},
      {"CJK extension I ideograph (Unicode 15.1)", "\xF0\xAE\xAF\xB0", false},
      {"zero width joiner inside (Unicode 15.1)", "a\xE2\x80\x8Dz", false},
      {"Tolong Siki letter (Unicode 17.0)", "\xF0\x91\xB6\xB0", false},
  };
  for (const Case& c : cases) {
    Decoded decoded = decode_stream(BufferBuilder().ident(c.text, 3, c.raw).span());
    ASSERT_TRUE(decoded.ok()) << c.what << ": " << decoded.failure;
    ASSERT_EQ(decoded.tokens.size(), 1u) << c.what;
    EXPECT_EQ(decoded.tokens[0].text(), c.text) << c.what;
    EXPECT_EQ(decoded.tokens[0].raw(), c.raw) << c.what;
  }
}

// What rustc's lexer never makes but an IDE's server hands over while the
// user types (and anything else of valid UTF-8): taken as a verbatim token of
// the record's kind, with its text and flags, which encodes to the same record.
TEST(Codec, WhatNoLexerOfRustcMakesIsTakenVerbatim) {
  struct Case {
    const char* what;
    BufferBuilder buffer;
  };
  // All records use span 1, so the last check of the loop can expect the same input token record
  // for every case.
  const Case cases[] = {
      {"identifier with a space", BufferBuilder().ident("a b", 1)},
      {"identifier starting with a digit", BufferBuilder().ident("1a", 1)},
      {"raw self", BufferBuilder().ident("self", 1, true)},
      {"raw crate", BufferBuilder().ident("crate", 1, true)},
      {"raw Self", BufferBuilder().ident("Self", 1, true)},
      {"raw super", BufferBuilder().ident("super", 1, true)},
      {"raw underscore", BufferBuilder().ident("_", 1, true)},
      {"identifier of non-identifier characters", BufferBuilder().ident("\xE2\x82\xAC", 1)},
      {"identifier of a symbol new in Unicode 16.0", BufferBuilder().ident("\xF0\x9C\xB0\x80", 1)},
      {"identifier starting with a Garay digit", BufferBuilder().ident("\xF0\x90\xB5\x80", 1)},
      {"identifier starting with a joiner", BufferBuilder().ident("\xE2\x80\x8Dz", 1)},
      {"raw $crate", BufferBuilder().ident("$crate", 1, true)},
      {"dollar alone", BufferBuilder().ident("$", 1)},
      {"dollar before another name", BufferBuilder().ident("$self", 1)},
      {"$crate with more", BufferBuilder().ident("$crates", 1)},
      {"hexadecimal prefix alone", BufferBuilder().literal("0x", 1)},
      {"binary prefix alone", BufferBuilder().literal("0b", 1)},
      {"exponent without digits", BufferBuilder().literal("1e", 1)},
      {"signed exponent without digits", BufferBuilder().literal("1.0e+", 1)},
      {"two characters in a character literal", BufferBuilder().literal("'ab'", 1)},
      {"unknown escape", BufferBuilder().literal("\"\\q\"", 1)},
      {"unterminated string", BufferBuilder().literal("\"abc", 1)},
      {"unterminated string ending in a backslash", BufferBuilder().literal("\"abc\\", 1)},
      {"literal that is an identifier", BufferBuilder().literal("abc", 1)},
      {"two literals", BufferBuilder().literal("1 2", 1)},
      {"negative number", BufferBuilder().literal("-1", 1)},
      {"literal with a comment", BufferBuilder().literal("1 // one", 1)},
  };
  for (const Case& c : cases) {
    // The index keeps views into `c.buffer`, which lives in `cases` and so outlasts both encodings
    // below.
    InputTrees trees;
    Decoded decoded = decode_stream(c.buffer.span(), &trees);
    trees.seal();
    ASSERT_TRUE(decoded.ok()) << c.what << ": " << decoded.failure;
    ASSERT_EQ(decoded.tokens.size(), 1u) << c.what;
    const Token& token = decoded.tokens[0];
    EXPECT_TRUE(token.verbatim()) << c.what;
    // The first byte of the buffer is the tag of its only record, which tells whether an
    // identifier or a literal has to come out.
    EXPECT_EQ(token.is_ident(), c.buffer.bytes()[0] == VELMORA_TAG_IDENT) << c.what;
    EXPECT_EQ(token.suffix_len(), 0u) << c.what;
    // The token is encoded both ways: without the index it gives back its full record byte for
    // byte, and with the index only its handle.
    EXPECT_EQ(encode(decoded.tokens), c.buffer.bytes()) << c.what;
    EXPECT_EQ(encode(decoded.tokens, &trees), BufferBuilder().input_token(1).bytes()) << c.what;
  }
}

// A token that only its handle can give back, with another span than its own
// (which no generator gives it), ends the expansion rather than reach the
// adapter as a record it could not make.
TEST(Codec, VerbatimTokenAwayFromItsPlaceEndsTheExpansion) {
  // `0x` and a raw `crate` are both taken as verbatim tokens, the first a literal at span 1 and
  // the second an identifier at span 2.
  const BufferBuilder input = BufferBuilder().literal("0x", 1).ident("crate", 2, true);
  InputTrees trees;  // refers to the bytes of `input`
  Decoded decoded = decode_stream(input.span(), &trees);
  trees.seal();
  ASSERT_TRUE(decoded.ok()) << decoded.failure;
  for (size_t i = 0; i < 2; ++i) {
    // Three wrong places: the call site, the other token's span and a span that is in no record.
    // For token 0 the middle one is 2 - 0 = 2, and for token 1 it is 2 - 1 = 1, so a span known to
    // the index does not help when the contents differ.
    for (Span elsewhere : {Span::call_site(), Span{2 - static_cast<uint32_t>(i)}, Span{3}}) {
      TokenStream output;
      output.push(decoded.tokens[i]);
      output[0].span = elsewhere;
      try {
        encode(output, &trees);
        // Reached only when `encode` returns normally, which is the failure being tested for.
        ADD_FAILURE() << "token " << i << " at span " << elsewhere.handle << " was encoded";
      } catch (const ExpansionFailure& failure) {
        // The message must quote the token as it is written in source, with `r#` for the raw
        // identifier.
        EXPECT_NE(failure.message.find(i == 0 ? "`0x`" : "`r#crate`"), std::string::npos)
            << failure.message;
      }
    }
  }
}

TEST(Codec, DeepNestingDecodesWithoutRecursion) {
  // Deep enough that a decoder or encoder calling itself for each level would be likely to exhaust
  // the stack.
  constexpr uint32_t kDepth = 200000;
  BufferBuilder buffer;
  // Each level takes three handles of its own: level 0 has 1, 2 and 3, level 1 has 4, 5 and 6, and
  // the last ends at 600000.
  for (uint32_t i = 0; i < kDepth; ++i)
    buffer.open(0, 1 + 3 * i, 2 + 3 * i, 3 + 3 * i);
  for (uint32_t i = 0; i < kDepth; ++i)
    buffer.close();
  Decoded decoded = decode_stream(buffer.span());
  ASSERT_TRUE(decoded.ok()) << decoded.failure;
  // A group counts as two entries, its open and its close, which makes 400000 here. The outermost
  // group's inner size leaves out its own two and is 399998.
  EXPECT_EQ(decoded.tokens.size(), 2 * kDepth);
  EXPECT_EQ(decoded.tokens[0].inner_size(), 2 * kDepth - 2);
  EXPECT_EQ(encode(decoded.tokens), buffer.bytes());
}

// The input `f(a, (b)) $crate` with spans 1..: f=1, ( 2 3 4, a=5, ,=6,
// ( 7 8 9, b=10, $crate=11.
struct InputFixture {
  // `trees` holds views of the bytes in `buffer`, so the two must live together and nothing may be
  // appended to `buffer` after the decoding.
  BufferBuilder buffer;
  InputTrees trees;
  TokenStream tokens;

  InputFixture() {
    buffer.ident("f", 1)
        .open(0, 2, 3, 4)
        .ident("a", 5)
        .punct(',', 6)
        .open(0, 7, 8, 9)
        .ident("b", 10)
        .close()
        .close()
        .ident("$crate", 11);
    Decoded decoded = decode_stream(buffer.span(), &trees);
    // The index has to be sealed before the first `find`, so this is done here once for all tests
    // that use the fixture.
    trees.seal();
    tokens = std::move(decoded.tokens);
  }
};

// Open and close entries count too: f=0, (=1, a=2, ,=3, (=4, b=5, )=6, )=7, $crate=8.
constexpr size_t kDollarCrate = 8;  // the index of `$crate` in the fixture's tokens

TEST(Codec, UnchangedInputGroupComesBackAsAnInputGroupRecord) {
  InputFixture input;
  TokenStream output;
  output.push_ident("g", false, Span::call_site());
  // Copies entries 1 to 7, the whole outer group; the end index is exclusive, so `$crate` stays
  // out.
  output.append_range(input.tokens, 1, kDollarCrate);
  // One record stands for the entire group, named by its open span 2. Its contents, the nested
  // group included, get no records of their own.
  EXPECT_EQ(encode(output, &input.trees), BufferBuilder().ident("g", 0).input_group(2).bytes());
}

TEST(Codec, InputDollarCrateComesBackAsAnInputTokenRecord) {
  InputFixture input;
  TokenStream output;
  output.push(input.tokens[kDollarCrate]);
  output.push_punct(':', Spacing::Joint, Span::call_site());
  output.push_punct(':', Spacing::Alone, Span::call_site());
  // This `f` is newly made and not copied from the input, yet it has the span and the text of the
  // input's token and so goes back by handle. Matching looks at the encoded record and not at
  // where a token came from.
  output.push_ident("f", false, Span{1});
  output.push(input.tokens[kDollarCrate]);
  EXPECT_EQ(encode(output, &input.trees), BufferBuilder()
                                              .input_token(11)
                                              .punct(':', 0, true)
                                              .punct(':', 0)
                                              .input_token(1)
                                              .input_token(11)
                                              .bytes());
}

// Only the input's own `$crate` can go back by handle; a `$crate` with any
// other span is written out in full, and so is a name with the span of
// another input token.
TEST(Codec, DollarCrateWithAnotherSpanIsEncodedInFull) {
  InputFixture input;
  TokenStream output;
  // Span 5 belongs to `a` and span 2 opens the outer group, so both are known to the index but for
  // other contents. The last push is the reverse: the name `a` at the span of `$crate`.
  output.push_ident("$crate", false, Span{5});
  output.push_ident("$crate", false, Span{2});
  output.push_ident("$crate", false, Span::call_site());
  output.push_ident("a", false, Span{11});
  EXPECT_EQ(encode(output, &input.trees), BufferBuilder()
                                              .ident("$crate", 5)
                                              .ident("$crate", 2)
                                              .ident("$crate", 0)
                                              .ident("a", 11)
                                              .bytes());
}

TEST(Codec, ChangedGroupIsEncodedInFullAroundItsUnchangedParts) {
  InputFixture input;
  TokenStream output = input.tokens.clone();
  // The joint flag changes one byte inside the outer group, which is enough to stop that group
  // from matching. The encoder then tries the parts one by one, and `(b)` at span 7 still matches
  // as a whole.
  output[3].set_spacing(Spacing::Joint);  // the `,` inside the outer group
  EXPECT_EQ(encode(output, &input.trees), BufferBuilder()
                                              .input_token(1)
                                              .open(0, 2, 3, 4)
                                              .input_token(5)
                                              .punct(',', 6, true)
                                              .input_group(7)
                                              .close()
                                              .input_token(11)
                                              .bytes());
}

// A group rebuilt around the input's own contents with all three spans its
// whole span goes back respanned; with any other spans, or other contents, it
// is encoded in full.
TEST(Codec, GroupRebuiltWithOtherSpansIsEncodedInFullButRespannedGoesBack) {
  InputFixture input;
  TokenStream output;
  // Has the open span 7 of the input's `(b)` but is empty and closes at 7 instead of 8, so finding
  // the handle is not enough for a match.
  output.close_group(output.open_group(Delimiter::Parenthesis, Span{7}), Span{7}, Span{9});
  // Both groups carry the whole span 9 of `(b)` three times. The one with `b` matches and goes
  // back as group 7, named by its open span, with the respanned flag; the one with `c` differs in
  // contents and is written out, `c` included, though it sits at the span of `b`.
  for (const char* name : {"b", "c"}) {
    size_t reemitted = output.open_group(Delimiter::Parenthesis, Span{9});
    output.push_ident(name, false, Span{10});
    output.close_group(reemitted, Span{9}, Span{9});
  }
  EXPECT_EQ(encode(output, &input.trees), BufferBuilder()
                                              .open(0, 7, 7, 9)
                                              .close()
                                              .input_group(7, true)
                                              .open(0, 9, 9, 9)
                                              .ident("c", 10)
                                              .close()
                                              .bytes());
}

TEST(Codec, CallSiteTreesAreNeverInputTrees) {
  InputTrees trees;
  // With handle 0 everywhere, these trees are left out of the index, since many unrelated tokens
  // share the call site. Equal output at that span must then come out as the same full records.
  BufferBuilder input = BufferBuilder().open(0, 0, 0, 0).close().ident("$crate", 0);
  ASSERT_TRUE(decode_stream(input.span(), &trees).ok());
  trees.seal();
  TokenStream output;
  output.close_group(output.open_group(Delimiter::Parenthesis, Span{}), Span{}, Span{});
  output.push_ident("$crate", false, Span{});
  EXPECT_EQ(encode(output, &trees), input.bytes());
}

// Encodes as a result with an empty index, so no token can go back by handle and what remains is
// the choice between text and records. The index is sealed even though nothing was added to it.
std::vector<uint8_t> encode_as_result(const TokenStream& stream) {
  InputTrees none;
  none.seal();
  std::vector<uint8_t> bytes;
  encode_result(stream, bytes, none);
  return bytes;
}

// Looks for `part` as a run of consecutive bytes. An empty `part` would be found in any buffer
// that is not empty, so cases that expect no record are checked in another way.
bool contains(const std::vector<uint8_t>& bytes, const std::vector<uint8_t>& part) {
  return std::search(bytes.begin(), bytes.end(), part.begin(), part.end()) != bytes.end();
}

// What the macros write themselves goes to the adapter as source text, but
// for what text would not give back as it is: each such token goes as its
// record, between runs of text, and the result still reads back as the very
// tokens written. Names at the call site, as everything here, stand around
// the token of each case, inside a group and at its end.
TEST(Codec, TextRunsSayEveryTokenThatSourceGivesBackAsItIs) {
  using Push = std::function<void(TokenStream&)>;
  // These helpers build functions that push tokens later. They capture by value because the
  // parameters are gone by the time the function is called.
  const auto punct = [](char c, Spacing spacing) {
    return [=](TokenStream& s) { s.push_punct(c, spacing, Span::call_site()); };
  };
  const auto then = [](Push a, Push b) {
    return [=](TokenStream& s) {
      a(s);
      b(s);
    };
  };
  const auto literal = [](LiteralKind kind, const char* text, uint32_t suffix) {
    return [=](TokenStream& s) { s.push_literal(kind, text, suffix, Span::call_site()); };
  };
  const auto ident = [](const char* name, bool raw) {
    return [=](TokenStream& s) { s.push_ident(name, raw, Span::call_site()); };
  };
  // Where a case pushes two tokens and expects a record, that record is the first token's: for
  // `//`, the joint `/` goes as a record, which keeps the pair from being read back as a comment.
  // For the invisible group only the open record is looked for.
  const struct {
    const char* what;
    Push push;
    std::vector<uint8_t> record;  // empty: all of it goes as text
  } cases[] = {
      {"a path", then(punct(':', Spacing::Joint), punct(':', Spacing::Alone)), {}},
      {"an arrow before a group", then(punct('-', Spacing::Joint), punct('>', Spacing::Alone)), {}},
      {"a lifetime", then(punct('\'', Spacing::Joint), ident("a", false)), {}},
      {"a literal", literal(LiteralKind::Str, "\"s\"", 0), {}},
      {"puncts apart", then(punct('=', Spacing::Alone), punct('=', Spacing::Alone)), {}},
      {"a joint punctuation before a name", punct('.', Spacing::Joint),
       BufferBuilder().punct('.', 0, true).bytes()},
      {"a line comment", then(punct('/', Spacing::Joint), punct('/', Spacing::Alone)),
       BufferBuilder().punct('/', 0, true).bytes()},
      {"a block comment", then(punct('/', Spacing::Joint), punct('*', Spacing::Alone)),
       BufferBuilder().punct('/', 0, true).bytes()},
      {"a reserved `##`", then(punct('#', Spacing::Joint), punct('#', Spacing::Alone)),
       BufferBuilder().punct('#', 0, true).bytes()},
      {"a lone `'`", punct('\'', Spacing::Alone), BufferBuilder().punct('\'', 0).bytes()},
      {"a `'` before a punctuation", then(punct('\'', Spacing::Joint), punct('=', Spacing::Alone)),
       BufferBuilder().punct('\'', 0, true).bytes()},
      {"a joint punctuation before a `'`",
       then(punct('&', Spacing::Joint), then(punct('\'', Spacing::Joint), ident("a", false))),
       BufferBuilder().punct('&', 0, true).bytes()},
      {"a raw identifier", ident("match", true), BufferBuilder().ident("match", 0, true).bytes()},
      {"$crate", ident("$crate", false), BufferBuilder().ident("$crate", 0).bytes()},
      {"a suffixed literal", literal(LiteralKind::Integer, "1u8", 2),
       BufferBuilder().literal("1u8", 0).bytes()},
      {"an invisible group",
       [](TokenStream& s) {
         const size_t group = s.open_group(Delimiter::None, Span::call_site());
         s.push_ident("z", false, Span::call_site());
         s.close_group(group, Span::call_site(), Span::call_site());
       },
       BufferBuilder().open(VELMORA_DELIMITER_NONE, 0, 0, 0).bytes()},
  };
  for (const auto& c : cases) {
    // N ( N TOKEN N ) [ N TOKEN ], N six names: runs long enough to go as
    // text.
    TokenStream stream;
    const auto names = [&] {
      for (const char* name : {"a", "b", "c", "d", "e", "f"})
        stream.push_ident(name, false, Span::call_site());
    };
    names();
    size_t group = stream.open_group(Delimiter::Parenthesis, Span::call_site());
    names();
    // The case's tokens stand once before a name and, further down, once right before a closing
    // bracket, because what follows a token can decide whether text gives it back unchanged.
    c.push(stream);
    names();
    stream.close_group(group, Span::call_site(), Span::call_site());
    group = stream.open_group(Delimiter::Bracket, Span::call_site());
    names();
    c.push(stream);
    stream.close_group(group, Span::call_site(), Span::call_site());
    const std::vector<uint8_t> bytes = encode_as_result(stream);
    InputTrees none;
    none.seal();
    // Reading the result back is the main check: whatever split between text and records the
    // encoder chose, the tokens must equal those pushed.
    const Decoded decoded = decode_result(bytes, none);
    ASSERT_TRUE(decoded.ok()) << c.what << ": " << decoded.failure;
    EXPECT_TRUE(decoded.tokens == stream) << c.what;
    // Guards the access to the first byte below.
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes[0], VELMORA_TAG_SOURCE_TEXT) << c.what;
    const std::vector<uint8_t> one_run = BufferBuilder().u8(VELMORA_TAG_TEXT_RUN).u8(0).bytes();
    if (c.record.empty()) {
      // The buffer must be one source text record and one run record with nothing between. The
      // text record is a tag, a flag byte and a four-byte length, 6 bytes, followed by the text;
      // the run adds 2. A text of 100 bytes gives 6 + 100 + 2 = 108. Two length bytes are enough
      // for texts below 65536 bytes, and the size test comes first so that `end() - 2` is valid.
      EXPECT_TRUE(bytes.size() > 2 &&
                  std::equal(one_run.begin(), one_run.end(), bytes.end() - 2, bytes.end()) &&
                  bytes.size() == 6 + (bytes[2] | size_t{bytes[3]} << 8) + 2)
          << c.what << ": not one run of text";
    } else {
      EXPECT_TRUE(contains(bytes, c.record)) << c.what << ": not its record";
    }
  }
}

// Text runs refused in a result: no text, more runs than text, text that is
// no sequence of groups, text after the first record.
TEST(Codec, ResultsWithTextRunsThatDoNotMatchTheTextAreRefused) {
  InputTrees none;
  none.seal();
  // Writes the source text record that a result starts with; `run` appends one text run record to
  // whatever it is given, so nesting it asks for several runs.
  const auto source = [](std::string_view text) {
    return BufferBuilder().u8(VELMORA_TAG_SOURCE_TEXT).u8(0).text(text);
  };
  const auto run = [](BufferBuilder b) { return b.u8(VELMORA_TAG_TEXT_RUN).u8(0); };
  // Each run uses up one group of the text. `(a)` with two runs has nothing left for the second,
  // and `(a) (b)` with one run leaves `(b)` over. A bare `a` is no group, and the string opened in
  // `("a)` swallows the closing parenthesis.
  const struct {
    BufferBuilder buffer;
    const char* failure;
  } cases[] = {
      {run(BufferBuilder()), "a text run without text"},
      {run(run(source("(a)"))), "a text run without text"},
      {source("(a) (b)").u8(VELMORA_TAG_TEXT_RUN).u8(0), "more runs"},
      {run(source("a")), "not a sequence of runs"},
      {run(source("(\"a)")), "not a sequence of runs"},
      {run(BufferBuilder().ident("a", 0).u8(VELMORA_TAG_SOURCE_TEXT).u8(0).text("(b)")),
       "source text after the first record"},
      {run(source("(a)")).u8(VELMORA_TAG_TEXT_RUN).u8(1), "unknown flags"},
  };
  for (const auto& c : cases) {
    const Decoded decoded = decode_result(c.buffer.span(), none);
    // A buffer that was wrongly accepted has an empty failure, in which the expected words are not
    // found, so this check covers that too.
    EXPECT_NE(decoded.failure.find(c.failure), std::string::npos)
        << c.failure << ": " << decoded.failure;
  }
}

}  // namespace
}  // namespace velmora::abi
