#include "tokens/token.h"

#include <gtest/gtest.h>

#include <utility>

#include "tokens/text_arena.h"
#include "tokens/token_sink.h"

namespace velmora {
namespace {

// `a ( b [ c ] ) d` with distinct spans everywhere.
TokenStream nested_fixture() {
  TokenStream stream;
  stream.push_ident("a", false, Span{1});
  const size_t paren = stream.open_group(Delimiter::Parenthesis, Span{2});
  stream.push_ident("b", false, Span{3});
  const size_t bracket = stream.open_group(Delimiter::Bracket, Span{4});
  stream.push_ident("c", false, Span{5});
  stream.close_group(bracket, Span{6}, Span{7});
  stream.close_group(paren, Span{8}, Span{9});
  stream.push_ident("d", false, Span{10});
  return stream;
}

// Entries that differ from nested_fixture's in one part each, in a stream that
// lives as long as the tests so that an entry copied out of it keeps its text:
// `z`, raw `a`, a brace group and one whose close and whole spans differ.
const TokenStream& replacements() {
  static const TokenStream stream = [] {
    TokenStream s;
    s.push_ident("z", false, Span{1});
    s.push_ident("a", true, Span{1});
    s.close_group(s.open_group(Delimiter::Brace, Span{2}), Span{8}, Span{9});
    s.close_group(s.open_group(Delimiter::Parenthesis, Span{2}), Span{99}, Span{9});
    s.close_group(s.open_group(Delimiter::Parenthesis, Span{2}), Span{8}, Span{99});
    s.push_literal(LiteralKind::Integer, "3usize", 0, Span{2});
    s.push_literal(LiteralKind::Float, "3usize", 5, Span{2});
    s.push_punct(':', Spacing::Alone, Span{1});
    s.push_punct(';', Spacing::Joint, Span{1});
    s.push_literal(LiteralKind::Integer, "d", 0, Span{10});
    return s;
  }();
  return stream;
}

// A group entry with the inner size of nested_fixture's paren group.
Token resized(Token open) {
  TokenStream s;
  const size_t at = s.open_group(open.delimiter(), open.span);
  for (int i = 0; i < 4; ++i)
    s.push_punct('.', Spacing::Alone, Span{});
  s.close_group(at, open.close_span(), open.whole_span());
  return s[0];
}

TEST(TokenStream, NestedGroupsRecordTheirSizesAndSpans) {
  const TokenStream stream = nested_fixture();
  ASSERT_EQ(stream.size(), 8u);
  const Token& paren = stream[1];
  EXPECT_TRUE(paren.is_group_open(Delimiter::Parenthesis));
  EXPECT_EQ(paren.inner_size(), 4u);
  EXPECT_EQ(paren.tree_size(), 6u);
  EXPECT_EQ(paren.span, Span{2});
  EXPECT_EQ(paren.close_span(), Span{8});
  EXPECT_EQ(paren.whole_span(), Span{9});
  EXPECT_EQ(paren.outer_span(), Span{9});
  EXPECT_EQ(stream[3].inner_size(), 1u);
  EXPECT_TRUE(stream[5].is_group_close());
  EXPECT_EQ(stream[5].delimiter(), Delimiter::Bracket);
  EXPECT_EQ(stream[5].span, Span{6});
  EXPECT_TRUE(stream[6].is_group_close());
  EXPECT_EQ(stream[6].delimiter(), Delimiter::Parenthesis);
  EXPECT_EQ(stream[6].span, Span{8});
  EXPECT_EQ(stream[0].tree_size(), 1u);
  EXPECT_EQ(stream[0].outer_span(), Span{1});
  // Skipping the paren group lands on `d`.
  EXPECT_TRUE(stream[1 + paren.tree_size()].is_ident("d"));
}

TEST(TokenStream, GroupAroundAnAppendedStream) {
  TokenStream inner;
  inner.push_punct('&', Spacing::Joint, Span{1});
  inner.push_ident("x", false, Span{2});
  TokenStream stream;
  stream.push_ident("f", false, Span{3});
  const size_t open = stream.open_group(Delimiter::Brace, Span{4});
  stream.append(std::move(inner));
  stream.close_group(open, Span{5}, Span{6});
  ASSERT_EQ(stream.size(), 5u);
  EXPECT_EQ(stream[1].inner_size(), 2u);
  EXPECT_EQ(stream[1].close_span(), Span{5});
  EXPECT_EQ(stream[1].whole_span(), Span{6});
  EXPECT_EQ(stream[2].spacing(), Spacing::Joint);
  EXPECT_EQ(stream[4].span, Span{5});
}

TEST(TokenStream, EmptyGroupHasNoInnerEntries) {
  TokenStream stream;
  stream.close_group(stream.open_group(Delimiter::Parenthesis, Span{1}), Span{2}, Span{3});
  ASSERT_EQ(stream.size(), 2u);
  EXPECT_EQ(stream[0].inner_size(), 0u);
  EXPECT_EQ(stream[0].tree_size(), 2u);
}

TEST(TokenStream, AppendCopiesMovesAndCopiesRanges) {
  const TokenStream source = nested_fixture();
  TokenStream copied;
  copied.push_ident("first", false, Span{20});
  copied.append(source);
  EXPECT_EQ(copied.size(), 9u);
  EXPECT_TRUE(copied[0].is_ident("first"));
  EXPECT_EQ(copied[2].inner_size(), 4u);

  TokenStream into_empty;
  into_empty.append(nested_fixture());
  EXPECT_EQ(into_empty, source);

  TokenStream moved;
  moved.push_ident("first", false, Span{20});
  TokenStream donor = nested_fixture();
  moved.append(std::move(donor));
  EXPECT_EQ(moved, copied);

  TokenStream range;
  range.append_range(source, 1, 8);
  ASSERT_EQ(range.size(), 7u);
  EXPECT_TRUE(range[0].is_group_open(Delimiter::Parenthesis));
  EXPECT_TRUE(range[6].is_ident("d"));
}

TEST(TokenStream, CloneIsEqualAndIndependent) {
  const TokenStream original = nested_fixture();
  TokenStream copy = original.clone();
  EXPECT_EQ(copy, original);
  copy[0] = replacements()[0];
  EXPECT_FALSE(copy == original);
  EXPECT_TRUE(original[0].is_ident("a"));
}

TEST(TokenStream, EqualityLooksAtEveryPartThatMatters) {
  const TokenStream base = nested_fixture();
  // Each mutation must make the streams differ.
  const std::pair<const char*, void (*)(TokenStream&)> mutations[] = {
      {"ident span", [](TokenStream& s) { s[0].span = Span{99}; }},
      {"ident text", [](TokenStream& s) { s[0] = replacements()[0]; }},
      {"ident raw", [](TokenStream& s) { s[0] = replacements()[1]; }},
      {"open delimiter", [](TokenStream& s) { s[1] = resized(replacements()[2]); }},
      {"open close span", [](TokenStream& s) { s[1] = resized(replacements()[4]); }},
      {"open whole span", [](TokenStream& s) { s[1] = resized(replacements()[6]); }},
      {"close span", [](TokenStream& s) { s[6].span = Span{99}; }},
      {"kind", [](TokenStream& s) { s[7] = replacements()[12]; }},
      {"extra token", [](TokenStream& s) { s.push_ident("e", false, Span{}); }},
  };
  for (const auto& [name, mutate] : mutations) {
    TokenStream changed = base.clone();
    mutate(changed);
    EXPECT_FALSE(changed == base) << name;
  }
}

TEST(TokenStream, PunctAndLiteralEqualityIncludeSpacingAndSuffix) {
  TokenStream a;
  a.push_punct(':', Spacing::Joint, Span{1});
  a.push_literal(LiteralKind::Integer, "3usize", 5, Span{2});
  TokenStream joint_differs = a.clone();
  joint_differs[0].set_spacing(Spacing::Alone);
  TokenStream char_differs = a.clone();
  char_differs[0] = replacements()[11];
  TokenStream suffix_differs = a.clone();
  suffix_differs[1] = replacements()[8];
  TokenStream kind_differs = a.clone();
  kind_differs[1] = replacements()[9];
  EXPECT_FALSE(joint_differs == a);
  EXPECT_FALSE(char_differs == a);
  EXPECT_FALSE(suffix_differs == a);
  EXPECT_FALSE(kind_differs == a);
  EXPECT_EQ(a.clone(), a);
}

// Every way of taking tokens from another stream keeps their texts alive
// after that stream is gone (AddressSanitizer would see a dangling text).
TEST(TokenStream, TextsOutliveTheStreamsTheyCameFrom) {
  TokenStream out;
  {
    TokenStream source;
    source.push_ident("alpha", false, Span{1});
    source.push_literal(LiteralKind::Str, "\"s\"", 0, Span{2});
    out.append_range(source, 0, 1);
    out.push(source[1]);
    out.push(source[0], source);
    out.append(source.clone());
    TokenStream moved = std::move(source);
    // A moved-from stream takes new texts into an arena of its own.
    source.push_ident("beta", false, Span{3});
    out.append(source);
  }
  ASSERT_EQ(out.size(), 6u);
  const char* const texts[] = {"alpha", "\"s\"", "alpha", "alpha", "\"s\"", "beta"};
  for (size_t i = 0; i < out.size(); ++i)
    EXPECT_EQ(out[i].text(), texts[i]) << i;
}

// Streams made during one expansion share its arena, which outlives the
// expansion for as long as one of them lives.
// A stream kept by a sink is the stream its calls would have appended: groups
// opened by the sink get their sizes and spans at the close, whether they
// hold runs, single tokens or other groups.
TEST(StreamSink, KeepsWhatItIsGivenAsTheEquivalentStream) {
  const auto make_run = [] {
    TokenStream run;
    run.push_ident("a", false, Span{1});
    const size_t inner = run.open_group(Delimiter::Bracket, Span{2});
    run.push_punct('+', Spacing::Joint, Span{3});
    run.close_group(inner, Span{4}, Span{5});
    return run;
  };
  const TokenStream run = make_run();
  TokenStream expected;
  const size_t outer = expected.open_group(Delimiter::Brace, Span{6});
  expected.append(run);
  const size_t empty = expected.open_group(Delimiter::None, Span{7});
  expected.close_group(empty, Span{8}, Span{9});
  expected.push(run[0]);
  expected.close_group(outer, Span{10}, Span{11});

  TokenStream kept;
  StreamSink sink(kept);
  {
    const TokenStream gone = make_run();
    sink.open_group(Delimiter::Brace, Span{6}, Span{10}, Span{11});
    sink.write(gone);
    sink.open_group(Delimiter::None, Span{7}, Span{8}, Span{9});
    sink.close_group();
    sink.write(gone[0]);
    sink.close_group();
  }
  EXPECT_TRUE(kept == expected);  // texts compared too, after their first stream went
}

// A scratch stream that alone holds its texts reuses their storage; once
// another stream shares them, reuse must leave them be.
TEST(TokenStream, ReuseRewindsOnlyTextsNoOtherStreamHolds) {
  TokenStream scratch;
  scratch.reserve_texts(0);
  scratch.push_ident("first", false, Span{1});
  const char* storage = scratch[0].text().data();
  scratch.reuse();
  EXPECT_TRUE(scratch.empty());
  scratch.push_ident("again", false, Span{2});
  EXPECT_EQ(scratch[0].text().data(), storage);

  TokenStream keeper;
  keeper.append(scratch);
  scratch.reuse();
  scratch.push_ident("other", false, Span{3});
  EXPECT_EQ(keeper[0].text(), "again");
  EXPECT_NE(scratch[0].text().data(), storage);
}

TEST(ExpansionTexts, StreamsOfAnExpansionShareOneArena) {
  TokenStream kept;
  {
    const ExpansionTexts expansion;
    TokenStream a;
    a.push_ident("a", false, Span{});
    TokenStream b;
    b.push_ident("b", false, Span{});
    kept.append(a);
    kept.append(b);
    // `b` follows `a`, a one-byte text padded to the next record.
    EXPECT_EQ(a[0].text().data() + sizeof(TextRecord) + alignof(TextRecord), b[0].text().data());
  }
  EXPECT_EQ(kept[0].text(), "a");
  EXPECT_EQ(kept[1].text(), "b");
  EXPECT_EQ(innermost_expansion_arena(), nullptr);
}

TEST(Token, DisplayTextAndLiteralSuffix) {
  TokenStream stream;
  stream.push_ident("type", true, Span{});
  stream.push_ident("value", false, Span{});
  stream.push_literal(LiteralKind::Integer, "3usize", 5, Span{});
  stream.push_literal(LiteralKind::Str, "\"a\"", 0, Span{});
  EXPECT_EQ(stream[0].display_text(), "r#type");
  EXPECT_EQ(stream[1].display_text(), "value");
  EXPECT_FALSE(stream[0].is_ident("type"));  // a raw identifier is not the keyword
  EXPECT_EQ(stream[2].text(), "3usize");
  EXPECT_EQ(stream[2].suffix_len(), 5u);
  EXPECT_EQ(stream[3].suffix_len(), 0u);
}

}  // namespace
}  // namespace velmora
