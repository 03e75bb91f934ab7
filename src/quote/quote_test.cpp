/*
 * Compiles small templates, expands them into in-memory streams and compares the result, as text,
 * with what is expected. The usual path is a Template built from source, a StreamSink that appends
 * the expansion to a TokenStream, then `describe` for the text and `expect_well_formed` for the
 * recorded group sizes and close spans. Bound values refer to the caller's objects, so fragments,
 * lists and callables sit in locals that live through `expand`. Failing cases expect
 * std::logic_error, mostly together with an output that stays empty. A recording sink shows how
 * output is cut into calls, and lazy lists show when elements are made.
 */
#include "quote/quote.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "testing/token_support.h"

namespace velmora {
namespace {

// These tests make their spans by hand, with no table: spans show as handles.
std::string describe(const TokenStream& stream) {
  return testing::text_with_spans(stream, nullptr);
}

// Every group's recorded size must match where its close really is.
void expect_well_formed(const TokenStream& stream) {
  // Positions of the groups still open, innermost last, so a close is matched with the top entry.
  // For `( [ a ] )` the bracket opens at 1 and closes at 3, giving an inner size of 3 - 1 - 1 = 1;
  // the parenthesis gives 4 - 0 - 1 = 3.
  std::vector<size_t> open;
  for (size_t i = 0; i < stream.size(); ++i) {
    if (stream[i].is_group_open()) open.push_back(i);
    if (!stream[i].is_group_close()) continue;
    // This has to be an ASSERT: it leaves the function before `open.back()` is called on an empty
    // vector, which would be undefined. It leaves only this helper; the calling test goes on.
    ASSERT_FALSE(open.empty()) << "close without open at " << i;
    EXPECT_EQ(stream[open.back()].inner_size(), i - open.back() - 1) << "group at " << open.back();
    EXPECT_EQ(stream[open.back()].delimiter(), stream[i].delimiter());
    // The close span is held in two places, on the closing token and on the opening one, and both
    // must agree.
    EXPECT_EQ(stream[i].span, stream[open.back()].close_span());
    open.pop_back();
  }
  // Anything left here is a group that was opened and never closed.
  EXPECT_TRUE(open.empty());
}

// With the default call-site span the token prints as bare text; any other span adds its handle,
// so `ident("x", Span{5})` reads `x@5`. Expected texts rely on this to tell interpolated tokens
// from the template's own.
TokenStream ident(std::string text, Span span = Span::call_site(), bool raw = false) {
  TokenStream fragment;
  fragment.push_ident(std::move(text), raw, span);
  return fragment;
}

// Element i gets span 10 + i, so the output tells which element a token came from: `idents({"a",
// "b"})` prints as `a@10` and `b@11`. Two lists made this way share handles, and only their texts
// tell them apart.
std::vector<TokenStream> idents(std::vector<std::string> texts) {
  std::vector<TokenStream> list;
  for (size_t i = 0; i < texts.size(); ++i) {
    list.push_back(ident(texts[i], Span{static_cast<uint32_t>(10 + i)}));
  }
  return list;
}

// Works only for a source without slots, since the binding list is empty and an unbound slot
// throws.
std::string expand_fixed(std::string_view source) {
  TokenStream out;
  StreamSink out_sink(out);
  Template(source).expand(out_sink, {});
  expect_well_formed(out);
  return describe(out);
}

// In the expected texts a joint punctuation is glued to what follows and an alone one is followed
// by a blank, so the blanks carry the spacing under test. Operators are matched from the left and
// only when adjacent: `:::` becomes `::` and a lone `:`, `=>>` becomes `=>` and `>`, while `a: :b`
// keeps two separate colons.
TEST(QuoteSpacing, FollowsTheOperatorTableNotTheTemplateText) {
  struct Case {
    const char* source;
    const char* emitted;
  };
  const Case cases[] = {
      {"a::b", "a :: b"},
      {"a == b", "a == b"},
      {"x => y", "x => y"},
      {"f() -> T", "f ( ) -> T"},
      {"& : , . = < > # ? ; *", "& : , . = < > # ? ; *"},
      {"&:,.=<>#?;*", "& : , . = < > # ? ; *"},
      {"f()?;", "f ( ) ? ;"},
      {"Vec<Vec<u8>>", "Vec < Vec < u8 > >"},
      {"a: :b", "a : : b"},
      {":::", ":: :"},
      {"=>>", "=> >"},
      {"&'static str", "& 'static str"},
      {"<'a>", "< 'a >"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(expand_fixed(c.source), c.emitted) << c.source;
  }
}

// The text form shows `'static` as one word, so the two entries behind it are checked directly.
TEST(QuoteSpacing, LifetimeIsJointApostropheThenIdentifier) {
  TokenStream out;
  StreamSink out_sink(out);
  Template("'static").expand(out_sink, {});
  ASSERT_EQ(out.size(), 2u);
  EXPECT_TRUE(out[0].is_punct('\''));
  EXPECT_EQ(out[0].spacing(), Spacing::Joint);
  EXPECT_TRUE(out[1].is_ident("static"));
}

TEST(QuoteTokens, KeywordsAndUnderscoreArePlainIdentifiers) {
  const std::vector<std::string> words = {
      "self", "Self",  "crate", "super", "fn",     "impl", "for",  "type",   "match", "let",
      "use",  "const", "mut",   "as",    "return", "if",   "else", "static", "_"};
  // The blank after each word keeps neighbours from lexing as one identifier, so output entry i
  // corresponds to `words[i]`.
  std::string source;
  for (const std::string& word : words)
    source += word + " ";
  TokenStream out;
  StreamSink out_sink(out);
  Template(source).expand(out_sink, {});
  ASSERT_EQ(out.size(), words.size());
  for (size_t i = 0; i < words.size(); ++i) {
    EXPECT_TRUE(out[i].is_ident(words[i])) << words[i];
    EXPECT_EQ(out[i].span, Span::call_site());
  }
}

TEST(QuoteTokens, RawIdentifierOfTheTemplateStaysRaw) {
  TokenStream out;
  StreamSink out_sink(out);
  Template("r#type").expand(out_sink, {});
  ASSERT_EQ(out.size(), 1u);
  EXPECT_TRUE(out[0].raw());
  EXPECT_EQ(out[0].text(), "type");
}

// The text of a literal includes its suffix and `suffix_len` counts the suffix characters:
// `3usize` is stored whole with a length of 5, and `"a"` keeps its quotes with a length of 0.
TEST(QuoteTokens, LiteralsComeOutExactlyAsWrittenAtTheCallSite) {
  TokenStream out;
  StreamSink out_sink(out);
  Template(R"(0 1 "a" 3usize)").expand(out_sink, {});
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[0].literal_kind(), LiteralKind::Integer);
  EXPECT_EQ(out[0].text(), "0");
  EXPECT_EQ(out[1].text(), "1");
  EXPECT_EQ(out[2].literal_kind(), LiteralKind::Str);
  EXPECT_EQ(out[2].text(), "\"a\"");
  EXPECT_EQ(out[2].suffix_len(), 0u);
  EXPECT_EQ(out[3].text(), "3usize");
  EXPECT_EQ(out[3].suffix_len(), 5u);
  for (const Token& token : out)
    EXPECT_EQ(token.span, Span::call_site());
}

// The same nesting is written once as fixed text and once around a slot, because the two reach the
// sink by different calls. Both must give groups with no span marks; only the bound `x` shows its
// own.
TEST(QuoteTokens, GroupsAreCallSiteWithOrWithoutPlaceholdersInside) {
  TokenStream x = ident("x", Span{5});
  TokenStream out;
  StreamSink out_sink(out);
  Template("( [ { a } ] ) ( [ { #x } ] )").expand(out_sink, {{"x", x}});
  expect_well_formed(out);
  EXPECT_EQ(describe(out), "( [ { a } ] ) ( [ { x@5 } ] )");
}

// Covers a `#` before a bracket, before `!` and at the very end of the source, none of which
// starts a slot or a repetition.
TEST(QuoteTokens, HashNotBeforeAPlaceholderIsOrdinary) {
  EXPECT_EQ(expand_fixed("#[derive(Debug)] #![x] a #"), "# [ derive ( Debug ) ] # ! [ x ] a #");
}

TEST(QuoteInterpolation, CopiesFragmentsWithTheirOwnSpansAndRawFlag) {
  TokenStream value;
  value.push_ident("type", true, Span{4});
  value.push_punct(':', Spacing::Joint, Span{5});
  // The returned position must be handed back to `close_group`, which supplies the close and whole
  // spans. The three handles then print after the delimiter as `[@7/8/9`.
  const size_t bracket = value.open_group(Delimiter::Bracket, Span{7});
  value.append(ident("u8", Span{6}));
  value.close_group(bracket, Span{8}, Span{9});
  TokenStream out;
  StreamSink out_sink(out);
  // A token already in the output shifts where the copied groups land, so the size check below
  // runs on groups that do not start at the position they had in `value`. Using `#v` twice also
  // shows that interpolation leaves the fragment intact.
  out.push_ident("before", false, Span{1});
  Template("let #v = #v;").expand(out_sink, {{"v", value}});
  expect_well_formed(out);
  EXPECT_EQ(describe(out),
            "before@1 let r#type@4 :@5[@7/8/9 u8@6 ] = r#type@4 :@5[@7/8/9 u8@6 ] ;");
}

TEST(QuoteInterpolation, AnEmptyFragmentAddsNothing) {
  TokenStream empty;
  TokenStream out;
  StreamSink out_sink(out);
  Template("a #e b").expand(out_sink, {{"e", empty}});
  EXPECT_EQ(describe(out), "a b");
}

// Zero, one and three elements must give zero, zero and two commas. The surrounding brackets are
// written even when the list is empty.
TEST(QuoteRepetition, SeparatorGoesBetweenIterationsOnly) {
  const Template list("[#(#x),*]");
  struct Case {
    std::vector<std::string> elements;
    const char* emitted;
  };
  const Case cases[] = {
      {{}, "[ ]"},
      {{"a"}, "[ a@10 ]"},
      {{"a", "b", "c"}, "[ a@10 , b@11 , c@12 ]"},
  };
  for (const Case& c : cases) {
    std::vector<TokenStream> elements = idents(c.elements);
    TokenStream out;
    StreamSink out_sink(out);
    list.expand(out_sink, {{"x", elements}});
    expect_well_formed(out);
    EXPECT_EQ(describe(out), c.emitted);
    for (const Token& token : out) {
      if (token.is_punct(',')) {
        EXPECT_EQ(token.spacing(), Spacing::Alone);
      }
    }
  }
}

TEST(QuoteRepetition, EmptyListWithoutSurroundingsGivesNoTokens) {
  std::vector<TokenStream> none;
  TokenStream out;
  StreamSink out_sink(out);
  Template("#(#x),*").expand(out_sink, {{"x", none}});
  EXPECT_TRUE(out.empty());
}

// Here the comma belongs to the repeated body rather than standing between `)` and `*`, so it is
// also written after the last element: three elements give three commas, where `#(#x),*` would
// give two.
TEST(QuoteRepetition, SeparatorInsideThePatternFollowsEveryElement) {
  const Template list("#(#x,)* end");
  std::vector<TokenStream> three = idents({"a", "b", "c"});
  std::vector<TokenStream> none;
  TokenStream out;
  StreamSink out_sink(out);
  list.expand(out_sink, {{"x", three}});
  EXPECT_EQ(describe(out), "a@10 , b@11 , c@12 , end");
  // The sink goes on writing into the same stream after it is cleared, so the second expansion
  // starts from an empty output.
  out.clear();
  list.expand(out_sink, {{"x", none}});
  EXPECT_EQ(describe(out), "end");
}

// Three keys against two values give two iterations. `k2` is left out without an error, so a
// caller whose lists must match in length has to check that itself.
TEST(QuoteRepetition, ParallelListsAdvanceTogetherAndTheShortestDecides) {
  std::vector<TokenStream> keys = idents({"k0", "k1", "k2"});
  std::vector<TokenStream> values = idents({"v0", "v1"});
  TokenStream out;
  StreamSink out_sink(out);
  Template("#(#k: #v;)*").expand(out_sink, {{"k", keys}, {"v", values}});
  EXPECT_EQ(describe(out), "k0@10 : v0@10 ; k1@11 : v1@11 ;");
}

// One list in the repetition is enough to set the count: `#m` has two elements, and `#t`, which is
// not a list, is written again in each of the two iterations.
TEST(QuoteRepetition, FragmentInsideARepetitionRepeatsUnchanged) {
  TokenStream type = ident("T", Span{3});
  std::vector<TokenStream> members = idents({"a", "b"});
  TokenStream out;
  StreamSink out_sink(out);
  Template("#(#t::#m),*").expand(out_sink, {{"t", type}, {"m", members}});
  EXPECT_EQ(describe(out), "T@3 :: a@10 , T@3 :: b@11");
}

TEST(QuoteRepetition, PatternWithGroupsAroundAndInside) {
  std::vector<TokenStream> members = idents({"a", "b"});
  TokenStream out;
  StreamSink out_sink(out);
  Template("{ x #(f(#m) { g(#m) [0] })* y }").expand(out_sink, {{"m", members}});
  expect_well_formed(out);
  EXPECT_EQ(describe(out),
            "{ x f ( a@10 ) { g ( a@10 ) [ 0 ] } f ( b@11 ) { g ( b@11 ) [ 0 ] } y }");
}

TEST(QuoteRepetition, SpanOverListsOfAnyOwnerWorks) {
  std::vector<TokenStream> storage = idents({"a", "b", "c"});
  // A view that starts at the second element, so the output must begin with `b@11`. The span holds
  // no elements itself; `storage` has to outlive the expansion.
  std::span<const TokenStream> tail(storage.data() + 1, 2);
  TokenStream out;
  StreamSink out_sink(out);
  Template("#(#x)*").expand(out_sink, {{"x", tail}});
  EXPECT_EQ(describe(out), "b@11 c@12");
}

TEST(QuoteTemplate, ExpandsAgainAndAgainAppendingToTheOutput) {
  const Template call("f(#a)");
  TokenStream one = ident("one");
  TokenStream two = ident("two");
  TokenStream out;
  StreamSink out_sink(out);
  call.expand(out_sink, {{"a", one}});
  call.expand(out_sink, {{"a", two}});
  expect_well_formed(out);
  EXPECT_EQ(describe(out), "f ( one ) f ( two )");
}

// Goes through both move operations, the assignment replacing a template that already holds a
// compiled program. The result must be the expansion of `a #b`, with nothing left of `z`.
TEST(QuoteTemplate, MovedTemplateStillExpands) {
  Template original("a #b");
  Template moved(std::move(original));
  Template assigned("z");
  assigned = std::move(moved);
  TokenStream b = ident("b");
  TokenStream out;
  StreamSink out_sink(out);
  assigned.expand(out_sink, {{"b", b}});
  EXPECT_EQ(describe(out), "a b");
}

// These errors come from the constructor, before there is anything to bind or expand. The last
// source names seventeen different slots, `#a` to `#q`.
TEST(QuoteTemplate, TemplateBugsAreLogicErrors) {
  const char* const sources[] = {
      "#r#x",        // a raw identifier is never a slot
      "#(#x)",       // repetition without `*`
      "#(#x),",      // separator without `*`
      "{ #(#x) }",   // repetition cut off by its group's end
      "#(#(#x)*)*",  // nested repetition
      "#(a)*",       // repetition that names no slot
      "(a",          // does not lex
      "#a #b #c #d #e #f #g #h #i #j #k #l #m #n #o #p #q",  // more slots than a binding looks at
  };
  for (const char* source : sources) {
    EXPECT_THROW(Template{source}, std::logic_error) << source;
  }
}

// Each mistake fails for its own reason, before anything is appended.
TEST(QuoteBinding, NamesAreCheckedOnEveryExpansion) {
  // One pair of fragments serves all the cases, and the bindings stored in the table refer to
  // them, so both must stay alive until the loop ends.
  TokenStream a = ident("A");
  TokenStream b = ident("B");
  struct Case {
    // `error` is only the beginning of the expected message. In the `variant` case a real slot is
    // unbound as well, and the prefix requires that the unknown name is the one reported.
    const char* source;
    std::vector<Binding> bindings;
    const char* error;
  };
  const Case cases[] = {
      {"#Type::#Variant", {{"Type", a}}, "quote template: `#Variant` is not bound"},
      {"#Type::#Variant",
       {{"Type", a}, {"Variant", b}, {"Varaint", b}},
       "quote template: `Varaint` is bound, but the slots are #Type #Variant"},
      {"#Type::#Variant", {{"Type", a}, {"variant", b}}, "quote template: `variant` is bound"},
      {"#Type::#Variant",
       {{"Type", a}, {"Variant", b}, {"Type", b}},
       "quote template: `Type` is bound twice"},
      {"no slots", {{"x", a}}, "quote template: `x` is bound, but the slots are none"},
  };
  for (const Case& c : cases) {
    const Template quote(c.source);
    TokenStream out;
    StreamSink out_sink(out);
    try {
      // The bindings are a vector here, which selects the std::span overload of `expand` instead
      // of the initializer-list one.
      quote.expand(out_sink, c.bindings);
      // Reached only when `expand` returns normally, so a mistake that goes unnoticed fails the
      // test.
      ADD_FAILURE() << c.error << ": no error";
    } catch (const std::logic_error& error) {
      EXPECT_TRUE(std::string(error.what()).starts_with(c.error)) << error.what();
    }
    EXPECT_TRUE(out.empty()) << c.error;
  }
}

// A template remembers the names it has matched; that must not let a
// different name of the same length through at the same position.
TEST(QuoteBinding, ANameMatchedBeforeMasksNoOther) {
  const Template quote("#Type::#Variant");
  TokenStream a = ident("A");
  TokenStream b = ident("B");
  TokenStream out;
  StreamSink out_sink(out);
  // This successful expansion comes first so that the template has matched both names before the
  // near misses are tried.
  quote.expand(out_sink, {{"Type", a}, {"Variant", b}});
  // Each wrong name differs from the right one in a single letter and keeps its length and
  // position, `Tyqe` for `Type` and `Varjant` for `Variant`, so a comparison of length or position
  // alone would accept it.
  EXPECT_THROW(quote.expand(out_sink, {{"Tyqe", a}, {"Variant", b}}), std::logic_error);
  EXPECT_THROW(quote.expand(out_sink, {{"Type", a}, {"Varjant", b}}), std::logic_error);
  // After two refusals the template must still expand, now with the values swapped. The final text
  // also shows that the failed calls appended nothing between the two good ones.
  quote.expand(out_sink, {{"Type", b}, {"Variant", a}});
  EXPECT_EQ(describe(out), "A :: B B :: A");
}

TEST(QuoteBinding, OrderOfTheBindingsDoesNotMatter) {
  const Template quote("#Type::#Variant");
  TokenStream a = ident("A", Span{1});
  TokenStream b = ident("B", Span{2});
  TokenStream one;
  StreamSink one_sink(one);
  TokenStream two;
  StreamSink two_sink(two);
  quote.expand(one_sink, {{"Type", a}, {"Variant", b}});
  quote.expand(two_sink, {{"Variant", b}, {"Type", a}});
  EXPECT_EQ(describe(one), "A@1 :: B@2");
  EXPECT_EQ(describe(two), "A@1 :: B@2");
}

TEST(QuoteTemplate, MisboundValuesAreLogicErrorsAndAppendNothing) {
  // `#f` stands both inside and after the repetition, so a list bound to it would be valid in the
  // first place and must be refused because of the second. `#x` is used only inside, which makes
  // it the one slot that can supply the list.
  const Template list("a #(#x #f)* #f");
  TokenStream fragment = ident("f");
  std::vector<TokenStream> elements = idents({"e"});
  TokenStream out;
  StreamSink out_sink(out);
  EXPECT_THROW(list.expand(out_sink, {{"x", fragment}, {"f", fragment}}),
               std::logic_error);  // no list to walk
  EXPECT_THROW(list.expand(out_sink, {{"x", elements}, {"f", elements}}),
               std::logic_error);  // list outside
  // The template begins with the fixed token `a`, so an empty output proves that the values were
  // checked before the first write.
  EXPECT_TRUE(out.empty());
  list.expand(out_sink, {{"x", elements}, {"f", fragment}});
  EXPECT_EQ(describe(out), "a e@10 f f");
}

// A repetition inside groups that hold slots, its body a group of fixed
// tokens around slots, walked once per element and not at all for none.
TEST(QuoteTemplate, RepetitionInsideGroupsWithSlots) {
  // Being static, the template is compiled once, when control first gets here, and both expansions
  // below use that one object.
  static const Template kCheck(R"(
    impl Check<#Type> for Host {
        fn check(a: &#Type) -> Ordering {
            #(match a.#Member { Ordering::Equal => (), unequal => return unequal })*
            Ordering::Equal
        }
    }
  )");
  TokenStream type = ident("Point", Span{3});
  std::vector<TokenStream> members;
  members.push_back(ident("x", Span{4}));
  members.push_back(ident("type", Span{5}, true));
  TokenStream out;
  StreamSink out_sink(out);
  kCheck.expand(out_sink, {{"Type", type}, {"Member", members}});
  expect_well_formed(out);
  // The expected text is split around the repeated part so that it can serve both runs: `head`,
  // one `match` per member and `tail` for two members, then `head` and `tail` alone for none.
  const std::string head =
      "impl Check < Point@3 > for Host { fn check ( a : & Point@3 ) -> Ordering {";
  const std::string arm = " { Ordering :: Equal => ( ) , unequal => return unequal }";
  const std::string tail = " Ordering :: Equal } }";
  EXPECT_EQ(describe(out), head + " match a . x@4" + arm + " match a . r#type@5" + arm + tail);

  TokenStream no_members_out;
  StreamSink no_members_out_sink(no_members_out);
  std::vector<TokenStream> none;
  kCheck.expand(no_members_out_sink, {{"Type", type}, {"Member", none}});
  EXPECT_EQ(describe(no_members_out), head + tail);
}

// A node emits itself through an `emit` beside its type, as the parser's do.
struct Pair {
  const char* first;
  const char* second;
};

// Must stay in the namespace of `Pair`: QuoteValue finds it by argument-dependent lookup, and
// without it a `Pair` could not be bound to a slot. The spans 7, 8 and 9 show in the output that
// the node's own spans are kept.
void emit(const Pair& pair, TokenSink& out) {
  out.write_ident(pair.first, false, Span{7});
  out.write_punct(',', Spacing::Alone, Span{8});
  out.write_ident(pair.second, false, Span{9});
}

TEST(QuoteValues, EachKindInterpolatesAsItsTokens) {
  TokenStream source;
  source.push_ident("type", true, Span{4});
  source.push_punct('+', Spacing::Joint, Span{5});
  const Pair pair{"a", "b"};
  const Template quote("#t #u #z #s #n #e #p #i");
  TokenStream out;
  StreamSink out_sink(out);
  // Token and node bindings keep pointers to `source` and `pair`, so neither may change or go away
  // before the last expansion. The small literal structs are stored in the value itself, which is
  // why temporaries work for them.
  const std::vector<Binding> bindings = {{"t", source[0]},
                                         {"p", source[1]},
                                         {"u", Unsuffixed{12}},
                                         {"z", UsizeLiteral{3}},
                                         {"s", StringLiteral{"say \"hi\""}},
                                         {"n", pair},
                                         {"e", Unsuffixed{0}},
                                         {"i", NumberedIdent{"arg", 7}}};
  quote.expand(out_sink, bindings);
  EXPECT_EQ(describe(out),
            R"(r#type@4 12 3usize "say \"hi\"" a@7 ,@8 b@9 0 +@5arg7)");  // a joint `+` glues to
                                                                          // what follows
  // A counting sink, spared the making of texts, still counts every entry.
  CountingSink count;
  quote.expand(count, bindings);
  EXPECT_EQ(count.count(), out.size());
  // Seven of the eight slots write one entry each and the pair writes three, which makes ten. The
  // `+` follows the pair and `0`, so it sits at index 8.
  ASSERT_EQ(out.size(), 10u);
  EXPECT_EQ(out[8].spacing(), Spacing::Joint);  // a bound token keeps its own spacing
  EXPECT_EQ(out[2].literal_kind(), LiteralKind::Integer);
  EXPECT_EQ(out[2].suffix_len(), 5u);
  EXPECT_EQ(out[3].literal_kind(), LiteralKind::Str);
}

TEST(QuoteValues, ListsOfValuesOfEveryKindWalkTogether) {
  const TokenStream names = ident("x", Span{3});
  const Token& name = names[0];
  const Pair pair{"p", "q"};
  // A single list may mix kinds, and an element may write several tokens: the pair counts as one
  // step of the walk although it adds three entries. `name` is held by address, so `names` must
  // outlive the list.
  const std::vector<QuoteValue> members = {name, Unsuffixed{1}, pair};
  const std::vector<QuoteValue> keys = {StringLiteral{"x"}, StringLiteral{"1"}, StringLiteral{"p"}};
  const std::vector<QuoteValue> indices = {UsizeLiteral{0}, UsizeLiteral{1}, UsizeLiteral{2}};
  TokenStream out;
  StreamSink out_sink(out);
  Template("#(#m: #k = #i);*").expand(out_sink, {{"m", members}, {"k", keys}, {"i", indices}});
  EXPECT_EQ(describe(out), R"(x@3 : "x" = 0usize ; 1 : "1" = 1usize ; p@7 ,@8 q@9 : "p" = 2usize)");
}

TEST(QuoteValues, MalformedValuesAreLogicErrors) {
  TokenStream group;
  // Builds an empty `( )`, whose two entries are the open at index 0 and the close at index 1.
  // Neither may be bound as a single token, and the refusal comes from the QuoteValue constructor.
  group.close_group(group.open_group(Delimiter::Parenthesis, Span{1}), Span{2}, Span{3});
  EXPECT_THROW(QuoteValue{group[0]}, std::logic_error);
  EXPECT_THROW(QuoteValue{group[1]}, std::logic_error);

  const std::vector<QuoteValue> inner = {Unsuffixed{1}};
  // Building a list inside a list does not throw, and this line stands outside the EXPECT_THROW.
  // The error comes from the expansion that tries to use the inner list as an element.
  const std::vector<QuoteValue> nested = {QuoteValue(inner)};
  TokenStream out;
  StreamSink out_sink(out);
  EXPECT_THROW(Template("#(#x)*").expand(out_sink, {{"x", nested}}), std::logic_error);
}

// What a sink was handed, call by call: `write[N](...)` for a run of N
// entries, `token(...)` for a single token, `open(`/`close)` for groups.
class RecordingSink final : public TokenSink {
 public:
  // Records the number of entries next to their text, because a group in the run counts its open,
  // its close and its contents: `[1, 2]` is `write[5]`.
  void write(std::span<const Token> trees, const TokenStream& /*owner*/) override {
    TokenStream run;
    for (const Token& token : trees)
      run.push(token);
    calls += "write[" + std::to_string(trees.size()) + "](" + describe(run) + ") ";
  }
  void write(const Token& token) override {
    TokenStream one;
    StreamSink one_sink(one);
    one.push(token);
    record_made(one);
  }
  void write_punct(char c, Spacing spacing, Span span) override {
    TokenStream one;
    StreamSink one_sink(one);
    one.push_punct(c, spacing, span);
    record_made(one);
  }
  void write_ident(std::string_view text, bool raw, Span span) override {
    TokenStream one;
    StreamSink one_sink(one);
    one.push_ident(text, raw, span);
    record_made(one);
  }
  void write_literal(LiteralKind kind, std::string_view text, uint32_t suffix_len,
                     Span span) override {
    TokenStream one;
    StreamSink one_sink(one);
    one.push_literal(kind, text, suffix_len, span);
    record_made(one);
  }
  // Prints the raw handles even for call-site spans, which appear here as `@0/0/0`, whereas
  // `describe` leaves them out.
  void open_group(Delimiter delimiter, Span open, Span close, Span whole) override {
    calls += std::string(open_text(delimiter)) + "@" + std::to_string(open.handle) + "/" +
             std::to_string(close.handle) + "/" + std::to_string(whole.handle) + " ";
  }
  void close_group() override { calls += "close "; }
  using TokenSink::write;

  // Each call appends its own record followed by a blank, so the order of the calls is part of the
  // comparison and the expected text ends with a blank.
  std::string calls;

 private:
  void record_made(const TokenStream& one) { calls += "token(" + describe(one) + ") "; }
};

// Fixed text arrives as whole runs, one call each, however many tokens and
// groups it holds; only a group with a slot inside is opened and closed
// around it, with every span known at the open.
TEST(QuoteSink, FixedRunsArriveWholeAndGroupsAroundSlotsOpenWithTheirSpans) {
  const TokenStream name = ident("x", Span{4});
  const std::vector<TokenStream> elements = idents({"p", "q"});
  RecordingSink sink;
  // `fn f() -> u8` is seven entries, with `->` counting as two and the empty parentheses, which
  // hold no slot, staying inside the run. The braces and the parentheses after `g` contain `#x`,
  // so they are opened and closed by calls of their own.
  Template("fn f() -> u8 { g(#x) [1, 2] } #(#e),*").expand(sink, {{"x", name}, {"e", elements}});
  EXPECT_EQ(sink.calls,
            "write[7](fn f ( ) -> u8) {@0/0/0 write[1](g) (@0/0/0 write[1](x@4) close "
            "write[5]([ 1 , 2 ]) close write[1](p@10) write[1](,) write[1](q@11) ");
}

TEST(QuoteLazyList, ElementsAreMadeWhenTheRepetitionReachesThem) {
  const Template quote("#(#a = #b;)* end");
  std::vector<size_t> made;
  // Must be a named local, since `lazy_list` keeps only its address and it is used by several
  // expansions. It expands another template into the sink it is given, in the middle of the outer
  // expansion.
  const auto element = [&made](size_t i, TokenSink& out) {
    made.push_back(i);
    Template("f(#n)").expand(out, {{"n", Unsuffixed{i}}});
  };
  const std::vector<TokenStream> names = idents({"x", "y", "z"});
  TokenStream out;
  StreamSink out_sink(out);
  // The shortest list decides: the lazy one has four elements, the names three.
  quote.expand(out_sink, {{"a", names}, {"b", lazy_list(4, element)}});
  expect_well_formed(out);
  EXPECT_EQ(describe(out), "x@10 = f ( 0 ) ; y@11 = f ( 1 ) ; z@12 = f ( 2 ) ; end");
  // Index 3 is absent: the fourth element lies beyond the shorter list and is never made.
  EXPECT_EQ(made, (std::vector<size_t>{0, 1, 2}));

  made.clear();
  TokenStream twice;
  StreamSink twice_sink(twice);
  // One binding is walked by two repetitions. Elements are not kept after the first walk, so the
  // callable runs again for each of them, and `made` ends as 0, 1, 0, 1. A callable with side
  // effects has to allow for that.
  Template("[#(#b),*] [#(#b),*]").expand(twice_sink, {{"b", lazy_list(2, element)}});
  EXPECT_EQ(describe(twice), "[ f ( 0 ) , f ( 1 ) ] [ f ( 0 ) , f ( 1 ) ]");
  EXPECT_EQ(made, (std::vector<size_t>{0, 1, 0, 1}));
}

TEST(QuoteLazyList, AnEmptyOneGivesNoIterationsAndOneOutsideARepetitionIsRefused) {
  bool called = false;
  const auto element = [&called](size_t, TokenSink&) { called = true; };
  TokenStream out;
  StreamSink out_sink(out);
  Template("a #(#e)* b").expand(out_sink, {{"e", lazy_list(0, element)}});
  EXPECT_EQ(describe(out), "a b");
  TokenStream refused;
  StreamSink refused_sink(refused);
  EXPECT_THROW(Template("a #e").expand(refused_sink, {{"e", lazy_list(1, element)}}),
               std::logic_error);
  EXPECT_TRUE(refused.empty());
  // Holds for both expansions: a count of zero makes no element, and the misplaced list is refused
  // before its element is asked for.
  EXPECT_FALSE(called);
}

}  // namespace
}  // namespace velmora
