// Valid items come back from re-emission as they went in, token for token;
// only the groups that the parser took apart carry new spans.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "parse/ast.h"
#include "parse/parser.h"
#include "testing/node_text.h"
#include "testing/token_support.h"

namespace velmora::testing {
namespace {

template <typename Item>
TokenStream reemitted(const Result<Item>& parsed) {
  TokenStream out;
  if (parsed.ok()) emit_into(parsed.value(), out);
  return out;
}

std::string first_message(const Error& error) {
  return error.messages().front().text;
}

class DeriveRoundTrip : public ::testing::TestWithParam<const char*> {};

TEST_P(DeriveRoundTrip, ReemissionEqualsInput) {
  const Source source = lex_text(GetParam());
  Result<ast::DeriveInput> parsed = parse_derive_input(source.tokens);
  ASSERT_TRUE(parsed.ok()) << first_message(parsed.error());
  EXPECT_TRUE(same_tokens_up_to_rebuilt_groups(reemitted(parsed), source.tokens));
}

INSTANTIATE_TEST_SUITE_P(
    Items, DeriveRoundTrip,
    ::testing::Values(
        // Visibility in every form, on the item and on fields.
        "struct S { a: u32 }", "pub struct S { pub a: u32 }",
        "pub(crate) struct S { pub(self) a: u32, pub(super) b: u8, pub(in crate::m) c: i8 }",
        "pub(in ::a::b) struct S;",
        // A tuple field whose type is a parenthesized tuple, not a restriction.
        "struct S(pub (A, B), pub (crate::X), pub(crate) u8);",
        // Attributes and documentation comments.
        "/// Docs.\n#[derive(Clone)]\n#[cfg_attr(test, derive(Debug))]\nstruct S {\n  /// Field.\n "
        " "
        "#[serde(rename = \"x\")] a: u32,\n}",
        "#[repr(C)] #[doc = concat!(\"a\", \"b\")] #[a::b::c] #[unsafe(no_mangle)] union U { a: "
        "u32, b: f32 }",
        // Bodies.
        "struct Unit;", "struct Empty {}", "struct Tuple(u8, pub u16,);", "struct T();",
        "enum E { A, B(u32), C { x: u8, y: i64 }, D = 4, F = 1 << 3, G = { let x = 1; x }, }",
        "enum E { #[doc = \"a\"] A = -1, #[cfg(x)] B(#[a] u8, (u8,)) = X::Y as isize }",
        "enum Never {}",
        // Generics and where-clauses.
        "struct S<'a, 'b: 'a, T: Clone + 'a, U = u8, const N: usize = 3> where T: Send { a: &'a "
        "T }",
        "struct S<#[a] 'a, #[b] T: ?Sized, const N: bool = { true }, const M: i8 = -1>(T) where T: "
        "'a;",
        "struct S<T> where T: for<'a> Fn(&'a u8) -> u8, Vec<T>: Clone, 'static: 'static,;",
        "struct S<T> where for<'a> &'a T: Tr<'a>, for<'a> fn(&'a u8): Copy;",
        "enum E<T: Iterator<Item = u8>, U: Iterator<Item: Copy>> where T: ?Sized { A(T, U) }",
        "struct S<T: ~const Tr + (?Sized) + Tr<'static, u8, 3, { N }, -4>> { a: T }",
        // Types in full.
        "struct S { a: fn(u8) -> Vec<u8>, b: u8 }",
        "struct S { a: impl Fn(A) -> B + Send, b: Box<dyn Fn(u8) -> u8 + Send + 'static> }",
        "struct S { a: <T as Tr>::X, b: <T>::Y, c: ::std::vec::Vec<u8>, d: <T as a::Tr<u8>>::X<'a> "
        "}",
        "struct S<'a> { a: &'a mut [u8; 4], b: &&[&'a str], c: *const u8, d: *mut *mut T }",
        "struct S { a: Box<dyn for<'a> Fn(&'a u8)>, b: for<'a> fn(&'a u8), c: for<'a> Tr<'a> }",
        "struct S { a: unsafe extern \"C\" fn(x: u8, _: u16, ...) -> !, b: extern fn(), c: unsafe "
        "fn() }",
        "struct S { a: (), b: (u8,), c: (u8, u16), d: ((u8)), e: [[u8; 2 * N]; 3], f: _ }",
        "struct S { a: m!(u8), b: a::m![x y], c: m! {}, d: Vec::<u8>, e: F<Output = ()> }",
        "struct S { a: Vec<Vec<u8>>, b: HashMap<K, Vec<Vec<V>>>, c: dyn Tr + Send, d: Tr + 'a }",
        "struct S { a: impl Iterator<Item = impl Fn() -> u8> + use<'a, T>, b: Self, c: self::X, d: "
        "super::X, e: crate::X }",
        "struct S { r#type: r#u8, a: Option<fn() -> Option<u8>> }"));

class ImplRoundTrip : public ::testing::TestWithParam<const char*> {};

TEST_P(ImplRoundTrip, ReemissionEqualsInput) {
  const Source source = lex_text(GetParam());
  Result<ast::ItemImpl> parsed = parse_item_impl(source.tokens);
  ASSERT_TRUE(parsed.ok()) << first_message(parsed.error());
  EXPECT_TRUE(same_tokens_up_to_rebuilt_groups(reemitted(parsed), source.tokens));
}

INSTANTIATE_TEST_SUITE_P(
    Items, ImplRoundTrip,
    ::testing::Values(
        "impl C {}", "#[a] #[b(c)] impl C { #![allow(unused)] #![doc = \"x\"] }",
        "default unsafe impl<T> !Send for S<T> {}", "unsafe impl Send for S {}",
        "impl<'a, T: Tr<'a> + 'a, const N: usize> Tr<T> for S<'a, T, N> where T: Clone {}",
        "impl <T as Tr>::X {}", "impl<T> <T as Tr>::X {}", "impl dyn Tr + Send {}",
        "impl Fn(u8) -> u8 for F {}", "impl ::a::Tr for [u8; 4] {}",
        // Every item kind.
        "impl C { const A: u32 = 1 + 2; pub const B: (u8, u8) = (1, 2); const _: () = (); "
        "default const D: u8 = 0; }",
        "impl C { type A = u8; type B<'a, T> where T: 'a = &'a T; type C: Tr + Send = u8; "
        "pub(crate) "
        "default type D = (); }",
        "impl C { m!(); a::b!{ x } m![1, 2]; ::c::d!(y); }",
        "impl C { static X: u8 = 1; struct Y { a: u8 } union Z(u8); ; }",
        // Functions: qualifiers, generics, return types, where-clauses, bodies.
        "impl C { fn a() {} pub fn b() -> u8 { 1 } pub(crate) default fn c(); }",
        "impl C { const fn a() {} async fn b() {} unsafe fn c() {} extern \"C\" fn d() {} extern "
        "fn "
        "e() {} const async unsafe extern \"C\" fn f() {} }",
        "impl C { fn a<'a, T: Tr>(x: &'a T) -> impl Iterator<Item = &'a T> + 'a where T: 'a { "
        "std::iter::once(x) } }",
        "impl C { #[inline] /// Doc.\n fn a(&self) { #![allow(x)] let x = { 1 }; } }",
        // Receivers in every form and typed parameters with any pattern.
        "impl C { fn a(self) {} fn b(mut self) {} fn c(&self) {} fn d(&mut self) {} fn e(&'a self) "
        "{} fn f(&'a mut self) {} fn g(self: Box<Self>) {} fn h(mut self: Pin<&mut Self>,) {} }",
        "impl C { fn a(#[a] x: u8, mut y: u8, (a, b): (u8, u8), S { x, y: z }: S, _: u8, ref r: "
        "u8, [a, ..]: [u8; 2], E::V(v): E, <T>::X(q): X) {} }",
        "impl C { unsafe extern \"C\" fn a(x: i32, ...) {} unsafe extern \"C\" fn b(x: i32, "
        "#[a] rest: ...) {} }",
        "impl C { fn a(h: &Host, f: fn(u8) -> Vec<u8>, g: impl Fn(A) -> B + Send) -> Result<(), E> "
        "{} }"));

// Edition 2015 names things with the words that edition 2018 made keywords;
// `dyn` begins a trait object only where a bound follows it.
INSTANTIATE_TEST_SUITE_P(
    EditionNames, DeriveRoundTrip,
    ::testing::Values("struct async {}", "enum dyn { dyn, async(try), await { try: u8 } }",
                      "struct S(dyn::Foo, ::dyn::Foo, dyn<u8>, Vec<dyn>, async, try::X);",
                      "struct S<'r, dyn, async: try + await>(dyn, &'r dyn, *const dyn) where dyn: "
                      "Send, for<'a> &'a dyn: async;",
                      "struct S { dyn: Box<dyn Tr>, a: &'static dyn Fn(dyn) -> dyn, b: Box<dyn "
                      "'static + Tr>, c: Box<dyn ?Sized>, d: Box<dyn (Tr)>, e: Box<dyn + Send> }",
                      "enum E { A = async + try, B = dyn::X as isize, C = x.await }"));

INSTANTIATE_TEST_SUITE_P(
    EditionNames, ImplRoundTrip,
    ::testing::Values("impl Foo { fn async() {} fn await(dyn: dyn) {} fn try<async>() {} fn "
                      "dyn(&self) -> dyn {} async fn f() { x.await; try { 1 }; async {}; } }",
                      "impl dyn for S {}", "impl dyn::Tr for S {}", "impl<dyn> Tr<dyn> for dyn {}",
                      "impl dyn Tr {}", "impl dyn for<'a> Tr<'a> {}",
                      "impl C { const async: u8 = 1; type dyn = u8; try!(x); async!{} }"));

// Types that rustc parses and judges only after expansion, if at all: trait
// objects written without `dyn`, binders with bounds or type parameters,
// patterns in `fn` pointer parameters.
INSTANTIATE_TEST_SUITE_P(
    TypesRustcReads, DeriveRoundTrip,
    ::testing::Values(
        "struct S { a: Box<'static + Tr>, b: Box<'a + Tr + Send>, c: &'a ('b + Tr) }",
        "struct S { a: Box<(Fn(u8) -> u8) + 'static + Send>, b: Box<(for<'a> Tr<'a>) + Send> }",
        "struct S { a: Box<?Sized + Tr>, b: Box<Tr + ?Sized>, c: Box<(?Sized)>, d: Box<(Tr) + "
        "(Send)> }",
        "struct S<'b, 'c> { a: for<'a:> fn(), b: for<'a: 'b + 'c> fn(&'a u8), c: for<'a, T> fn(), "
        "d: for<'a, T: Tr, const N: usize> Tr<'a> }",
        "struct S<T> where for<'a: 'b, U> &'a U: Tr, T: for<'a:> Fn(&'a u8);",
        "struct S { a: <'a + Trait>::AssocTy, b: <?Sized + Tr>::X, c: <(Tr) + Send>::X }",
        "struct S { a: fn(mut x: u8), b: fn(&x: &u8), c: fn(&&x: &&u8), d: fn(_: u8, x: u8) }",
        "struct S { a: safe fn(), b: safe extern \"C\" fn(), c: for<'a> safe fn(&'a u8), d: "
        "safe, e: Vec<safe> }",
        "struct S { a: fn(..., u8), b: unsafe extern \"C\" fn(u8, ..., u8), c: fn(x: ...) }"));

INSTANTIATE_TEST_SUITE_P(
    TypesRustcReads, ImplRoundTrip,
    ::testing::Values("impl S { fn f(..., x: isize, ...) {} }",
                      "impl S { fn f(h: &Host, #[a] x: u8, ..., y: u8) {} fn g(self, ...) {} }",
                      "impl S { unsafe extern \"C\" fn f(x: isize, #[a] mut rest: ...,) {} }",
                      "impl<'a> Tr for Box<'a + Tr> { fn f(x: &(Fn(u8) -> u8 + 'static)) {} }"));

// Syntax behind feature gates, which reaches an attribute macro before rustc
// checks the gate.
INSTANTIATE_TEST_SUITE_P(
    GatedSyntax, DeriveRoundTrip,
    ::testing::Values(
        "struct S { pub a: u8 = 1, b: Vec<u8> = Vec::<u8, A>::new(), c: u8 = const { 1 } }",
        "struct S(u8 = 1, pub Pick<u8, u16> = Pick::<u8, u16>::new());",
        "enum E { V { a: u8 = 1, b: u8 }, W(u8 = 2) = 3 }",
        "struct S { unsafe a: u8, pub unsafe b: u8, #[a] pub(crate) unsafe c: u8 = 1 }",
        "struct S<T: const Tr, U: [const] Tr + ~const Tr + const ?Sized, V: async Fn() + "
        "for<'a> const Tr<'a>>(T) where T: [const] Tr;",
        "struct S<T: !Tr + !Send, U: Tr + ?for<'a> Tr2<'a> + const for<'a> Tr3<'a>>(T) where T: "
        "!Tr;",
        "struct S { a: unsafe<'a> &'a u8, b: unsafe<> u8, c: unsafe<'a, 'b> fn(&'a u8) -> &'b "
        "u8, d: impl const Tr + [const] Tr }",
        "struct S<T: Tr<method(..): Send>, U: Tr<'static, method(): Send, N = 3>>(T) where "
        "T::method(..): Send, <T as Tr>::method(..): Send;",
        "struct S<T: Tr<N = 3, M = -1, K = { 1 + 2 }, J = const { 4 }, I = X>>(A<const { 1 + 2 "
        "}>, B<N, { N }, const { N }>);",
        "struct S<const N: usize = const { 3 }>;"));

INSTANTIATE_TEST_SUITE_P(
    GatedSyntax, ImplRoundTrip,
    ::testing::Values("impl const Tr for S {}",
                      "impl<T: [const] Tr> const Tr for S<T> { fn f() {} }",
                      "unsafe impl<T> const !Tr for S<T> {}", "impl !Tr for S {}",
                      "impl const S {}", "impl Tr for S { type const N: usize = 3; }",
                      "impl<T> S<T> where T: const Tr + Tr<method(..): Send> { fn f(x: impl "
                      "[const] Tr) -> unsafe<'a> &'a u8 {} }"));

// A lifetime after a type parameter moves to the front, and a call-site
// comma separates it from the parameter that now follows it.
TEST(GenericParams, LifetimesGoFirstWithACommaWhereNoneWasWritten) {
  const Source source = lex_text("struct S<T, 'a> { a: &'a T }");
  Result<ast::DeriveInput> parsed = parse_derive_input(source.tokens);
  ASSERT_TRUE(parsed.ok()) << first_message(parsed.error());
  TokenStream tokens = reemitted(parsed);
  EXPECT_EQ(text_of(tokens), "struct S < ' a , T , > { a : & ' a T }");
  EXPECT_EQ(position_of(tokens[3].span, source.spans), "1:12");  // `'`
  EXPECT_EQ(position_of(tokens[5].span, source.spans), "call");  // the inserted `,`
  EXPECT_EQ(position_of(tokens[7].span, source.spans), "1:10");  // the input's `,` after T
}

TEST(GenericParams, CommasAreKeptWhereTheyWereWritten) {
  struct Case {
    const char* input;
    const char* output;
  } cases[] = {
      {"struct S<'a, T>;", "struct S < ' a , T > ;"},
      {"struct S<T, 'a,>;", "struct S < ' a , T , > ;"},
      {"struct S<T, U, 'a>;", "struct S < ' a , T , U , > ;"},
      {"struct S<'a, T, 'b>;", "struct S < ' a , ' b , T , > ;"},
      {"struct S<const N: u8, 'a: 'b, 'b>;", "struct S < ' a : ' b , ' b , const N : u8 , > ;"},
      {"struct S<>;", "struct S ;"},
  };
  for (const Case& c : cases) {
    const Source source = lex_text(c.input);
    EXPECT_EQ(text_of(reemitted(parse_derive_input(source.tokens))), c.output) << c.input;
  }
}

// Groups the parser took apart get the input group's whole span for all
// three spans; groups inside token runs it keeps unparsed keep theirs.
TEST(RebuiltGroups, TakeTheWholeSpanOfTheInputGroup) {
  const Source source = lex_text(
      "#[a(b)] struct S { x: (u8, [u8; (1)]) }\n"
      "impl C { fn f(&self) { g((1)) } m!((2)); }");
  const TokenStream& input = source.tokens;
  size_t split = 0;  // where the impl block begins
  while (split < input.size() && !input[split].is_ident("impl"))
    ++split;
  TokenStream derive_tokens;
  derive_tokens.append_range(input, 0, split);
  TokenStream impl_tokens;
  impl_tokens.append_range(input, split, input.size());

  TokenStream out = reemitted(parse_derive_input(derive_tokens));
  out.append(reemitted(parse_item_impl(impl_tokens)));
  ASSERT_EQ(out.size(), input.size());
  std::string rebuilt;
  std::string kept;
  for (size_t i = 0; i < out.size(); ++i) {
    if (!out[i].is_group_open()) continue;
    const std::string where = position_of(input[i].span, source.spans);
    if (same_token(out[i], input[i])) {
      kept += where + " ";
      continue;
    }
    const Span whole = input[i].whole_span();
    EXPECT_TRUE(out[i].span == whole && out[i].close_span() == whole &&
                out[i].whole_span() == whole)
        << where;
    rebuilt += where + " ";
  }
  // The attribute's brackets and arguments, the field group, the tuple, the
  // array; the item group, the parameters, the body, the macro's group.
  EXPECT_EQ(rebuilt, "1:1 1:3 1:17 1:22 1:27 2:7 2:13 2:21 2:34 ");
  // Inside the array length, the body and the macro: as written.
  EXPECT_EQ(kept, "1:32 2:24 2:25 2:35 ");
}

// A part that re-emits as the input wrote it, up to the groups the parser
// took apart, is a range of the input: such items copy nothing. Only a part
// that the parser changed otherwise is rebuilt, and it re-emits the same.
TEST(KeptParts, AreRangesOfTheInputUnlessTheParserChangedThem) {
  struct Case {
    const char* input;
    bool rebuilds;
    const char* reemitted = nullptr;  // when not the input
  } cases[] = {
      {"pub struct Big { pub field_0000001: u32, }", false},
      {"pub enum Big { V0000001(u64), W = 1 << 3, }", false},
      {"/// Doc.\n#[derive(Clone)] #[cfg_attr(a, derive(b(c)))] struct S<'a, T: Tr<(u8,)>> where "
       "T: Fn((u8, [u8; (1)])) { #[a(b)] pub(crate) x: [(u8, u16); 4] }",
       false},
      {"impl Big { pub fn m0000001(host: &Host, a: u32) -> Result<u32, HostError> { Ok(a) } }",
       false},
      {"impl<'a, T> Tr for S<T> where T: Copy { #![a] #[inline] const fn f(&'a self, (a, b): (u8, "
       "u8)) {} const A: u8 = (1); type B = [u8; 2]; m!(x); static Z: u8 = { 0 }; }",
       false},
      // A group taken apart beside one kept as written at the same depth.
      {"struct S { x: [(u8, u16); { N }] }", true},
      {"impl C { const A: (u8,) = (1,); }", true},
      // A lifetime moved to the front of a type's generics, and a comma made
      // for it.
      {"impl C { type A<T, 'a> = u8; }", true, "impl C { type A < ' a , T , > = u8 ; }"},
  };
  for (const Case& c : cases) {
    const Source source = lex_text(c.input);
    TokenStream out;
    bool rebuilt = false;
    if (std::string_view(c.input).find("impl") == 0) {
      Result<ast::ItemImpl> parsed = parse_item_impl(source.tokens);
      ASSERT_TRUE(parsed.ok()) << first_message(parsed.error());
      rebuilt = parsed.value().rebuilt.made();
      out = reemitted(parsed);
    } else {
      Result<ast::DeriveInput> parsed = parse_derive_input(source.tokens);
      ASSERT_TRUE(parsed.ok()) << first_message(parsed.error());
      rebuilt = parsed.value().rebuilt.made();
      out = reemitted(parsed);
    }
    EXPECT_EQ(rebuilt, c.rebuilds) << c.input;
    EXPECT_EQ(text_of(out), c.reemitted ? c.reemitted : text_of(source.tokens)) << c.input;
  }
}

TEST(SpanOf, IsTheFirstTokenOfTheReemission) {
  const Source source = lex_text("enum E { /// Doc.\n A, #[a] B, C(u8) }");
  Result<ast::DeriveInput> parsed = parse_derive_input(source.tokens);
  ASSERT_TRUE(parsed.ok()) << first_message(parsed.error());
  const std::vector<ast::Variant>& variants = parsed.value().variants;
  ASSERT_EQ(variants.size(), 3u);
  EXPECT_EQ(position_of(ast::span_of(variants[0]), source.spans), "1:9");  // `#` of the doc
  EXPECT_EQ(position_of(ast::span_of(variants[1]), source.spans), "2:4");
  EXPECT_EQ(position_of(ast::span_of(variants[2]), source.spans), "2:12");
  EXPECT_EQ(position_of(ast::span_of(variants[2].fields.fields[0].ty), source.spans), "2:14");

  const Source block = lex_text("impl C { fn f(&self, x: (u8,)) {} }");
  Result<ast::ItemImpl> impl = parse_item_impl(block.tokens);
  ASSERT_TRUE(impl.ok()) << first_message(impl.error());
  const ast::Signature& sig = impl.value().items[0].fn.sig;
  EXPECT_EQ(position_of(ast::span_of(sig.inputs[0]), block.spans), "1:14");  // `&`
  // A type that is a group stands at the group's whole span.
  const Span tuple = ast::span_of(*sig.inputs[1].ty);
  EXPECT_EQ(position_of(tuple, block.spans), "1:24");
  EXPECT_EQ(block.spans.range(tuple).end.column, 29u);
  EXPECT_TRUE(ast::span_of(ast::Type{}).is_call_site());
}

}  // namespace
}  // namespace velmora::testing
