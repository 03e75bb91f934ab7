// What the parser finds in an item: where each part begins and ends.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "parse/ast.h"
#include "parse/parser.h"
#include "testing/node_text.h"
#include "testing/token_support.h"

namespace velmora::testing {
namespace {

// Nodes refer to the stream they were parsed from, so the sources of the
// nodes these helpers return live to the end of the tests.
const Source& lasting_source(std::string_view text) {
  // A deque, because `emplace_back` leaves the elements already in it where they are. References
  // handed out by earlier calls stay valid as more sources are added, where a growing vector would
  // move them.
  static std::deque<Source> sources;
  return sources.emplace_back(lex_text(text));
}

// A failed parse is recorded with `EXPECT_TRUE`, since gtest's `ASSERT_` macros return without a
// value and can't stand in a function that returns one. The caller then goes on with an empty
// item, so a test should assert the size of a list before it indexes into it.
ast::DeriveInput derive(std::string_view text) {
  const Source& source = lasting_source(text);
  Result<ast::DeriveInput> parsed = parse_derive_input(source.tokens);
  EXPECT_TRUE(parsed.ok()) << (parsed.ok() ? "" : parsed.error().messages()[0].text);
  return parsed.ok() ? std::move(parsed.value()) : ast::DeriveInput();
}

// The counterpart of `derive` for impl blocks, with the same rule: after a failed parse the caller
// gets a default `ItemImpl` and keeps running.
ast::ItemImpl block(std::string_view text) {
  const Source& source = lasting_source(text);
  Result<ast::ItemImpl> parsed = parse_item_impl(source.tokens);
  EXPECT_TRUE(parsed.ok()) << (parsed.ok() ? "" : parsed.error().messages()[0].text);
  return parsed.ok() ? std::move(parsed.value()) : ast::ItemImpl();
}

// Gives the types in declaration order as spaced-out token text. Each punctuation character is a
// token of its own there, so `->` reads `- >`, `::` reads `: :` and the lifetime `'a` reads `' a`.
std::vector<std::string> field_types(const ast::Fields& fields) {
  std::vector<std::string> types;
  for (const ast::Field& field : fields.fields)
    types.push_back(text_of_node(field.ty));
  return types;
}

// These types hold characters that would end them too early if only characters were counted:
// commas inside parentheses, brackets and angle brackets, the `>` of an arrow, and the `>>` that
// closes two lists. In `a`, the `>` of `->` closes nothing, and the field ends at the comma after
// `Vec<u8>`.
TEST(DeriveInputParts, TypesEndWhereTheGrammarSays) {
  const ast::DeriveInput item = derive(
      "struct S { a: fn(u8) -> Vec<u8>, b: impl Fn(A) -> B + Send, c: <T as Tr>::X, "
      "d: &'a mut [u8; 4], e: Box<dyn for<'a> Fn(&'a u8)>, f: Vec<Vec<u8>>, "
      "g: HashMap<K, V>, h: F<Item = (u8, u16), Other: Copy>, i: [u8; f(1, 2)], "
      "j: &dyn Tr, k: m!(a, b), l: fn() -> fn() -> u8 }");
  // Comparing the whole list also checks the number of fields: a type cut short at an inner comma,
  // as in `HashMap<K, V>`, would disturb the entries after it.
  EXPECT_EQ(
      field_types(item.fields),
      (std::vector<std::string>{
          "fn ( u8 ) - > Vec < u8 >", "impl Fn ( A ) - > B + Send", "< T as Tr > : : X",
          "& ' a mut [ u8 ; 4 ]", "Box < dyn for < ' a > Fn ( & ' a u8 ) >", "Vec < Vec < u8 > >",
          "HashMap < K , V >", "F < Item = ( u8 , u16 ) , Other : Copy >", "[ u8 ; f ( 1 , 2 ) ]",
          "& dyn Tr", "m ! ( a , b )", "fn ( ) - > fn ( ) - > u8"}));
}

TEST(DeriveInputParts, FieldsKeepTheirPieces) {
  const ast::DeriveInput item =
      derive("/// Doc.\n#[a] pub(crate) struct S<T> where T: X { #[b] pub r#type: T, c: u8 }");
  // The doc comment counts as an attribute, so there are two: `/// Doc.` turned into `#[doc = "
  // Doc."]`, with the space after the slashes kept in the string, and then `#[a]`.
  ASSERT_EQ(item.attrs.size(), 2u);
  EXPECT_EQ(text_of_node(item.attrs[0]), "# [ doc = \" Doc.\" ]");
  EXPECT_EQ(text_of_node(item.attrs[1]), "# [ a ]");
  EXPECT_EQ(text_of_node(item.vis), "pub ( crate )");
  EXPECT_EQ(item.kind, ast::DataKind::Struct);
  EXPECT_EQ(item.ident.text(), "S");
  EXPECT_EQ(text_of_node(item.generics.where_clause), "where T : X");
  ASSERT_EQ(item.fields.style, ast::FieldsStyle::Named);
  ASSERT_EQ(item.fields.fields.size(), 2u);
  const ast::Field& first = item.fields.fields[0];
  EXPECT_EQ(first.attrs.size(), 1u);
  EXPECT_EQ(text_of_node(first.vis), "pub");
  // `type` is a keyword and can name a field only in raw form, so the identifier has to remember
  // that it was raw for `r#` to be written back.
  EXPECT_TRUE(first.ident->raw());
  EXPECT_EQ(first.ident->display_text(), "r#type");
  // The comma is stored with the field before it. `c: u8` ends the list without one, so its comma
  // is empty.
  EXPECT_TRUE(first.comma.has_value());
  EXPECT_FALSE(item.fields.fields[1].comma.has_value());
}

// A field's default value and `unsafe` are kept apart from its name and
// type, which are all that a generator reads.
TEST(DeriveInputParts, DefaultValuesAndUnsafeFieldsStayOutOfTheType) {
  struct Case {
    const char* input;
    // The default keeps its `=`. A field without one gives empty text, so its entry ends in "| "
    // with a trailing space.
    std::vector<std::string> fields;  // "unsafe? name | type | default"
  } cases[] = {
      {"struct S { pub unsafe a: u8 = 1, b: Vec<u8> = Vec::<u8, A>::new(), c: fn() -> u8 }",
       {"unsafe a | u8 | = 1", "b | Vec < u8 > | = Vec : : < u8 , A > : : new ( )",
        "c | fn ( ) - > u8 | "}},
      {"struct S(u8 = 1, Pick<u8, u16> = Pick { a: 1, b: 2 }, u8);",
       {" | u8 | = 1", " | Pick < u8 , u16 > | = Pick { a : 1 , b : 2 }", " | u8 | "}},
      {"struct S { async: u8 = x.await, dyn: dyn Tr = try { 1 } }",
       {"async | u8 | = x . await", "dyn | dyn Tr | = try { 1 }"}},
  };
  for (const Case& c : cases) {
    const ast::DeriveInput item = derive(c.input);
    std::vector<std::string> fields;
    for (const ast::Field& field : item.fields.fields) {
      // Tuple fields have no identifier. Their name is empty and the entry starts with a space, as
      // in " | u8 | = 1".
      const std::string name = field.ident ? std::string(field.ident->text()) : "";
      fields.push_back((field.unsafety ? "unsafe " : "") + name + " | " + text_of_node(field.ty) +
                       " | " + text_of_node(field.default_value));
    }
    EXPECT_EQ(fields, c.fields) << c.input;
  }
}

// Parentheses after `pub` restrict the visibility only when they hold a restriction such as
// `crate`, `self` or `in path`. Otherwise they begin the field's type: `(crate::D)` starts with
// `crate` too, but goes on with `::`, so it is a type in parentheses after a plain `pub`.
TEST(DeriveInputParts, TupleFieldVisibilityFollowsTheCompilersRule) {
  const ast::DeriveInput item =
      derive("struct S(pub (A, B), pub(crate) C, pub (crate::D), pub(in a) E, pub(self) F);");
  ASSERT_EQ(item.fields.style, ast::FieldsStyle::Unnamed);
  std::vector<std::string> parts;
  for (const ast::Field& field : item.fields.fields) {
    parts.push_back(text_of_node(field.vis) + " | " + text_of_node(field.ty));
  }
  EXPECT_EQ(parts, (std::vector<std::string>{"pub | ( A , B )", "pub ( crate ) | C",
                                             "pub | ( crate : : D )", "pub ( in a ) | E",
                                             "pub ( self ) | F"}));
  EXPECT_TRUE(item.semi.has_value());
}

TEST(DeriveInputParts, VariantsWithFieldsAndDiscriminants) {
  const ast::DeriveInput item =
      derive("enum E { A, B(u32, u8), C { x: u8 }, D = 1 + f(2, 3), #[x] F = -1 }");
  ASSERT_EQ(item.kind, ast::DataKind::Enum);
  ASSERT_EQ(item.variants.size(), 5u);
  EXPECT_EQ(item.variants[0].fields.style, ast::FieldsStyle::Unit);
  EXPECT_EQ(field_types(item.variants[1].fields), (std::vector<std::string>{"u32", "u8"}));
  EXPECT_EQ(item.variants[2].fields.style, ast::FieldsStyle::Named);
  // The discriminant's text includes its `=`, and the comma between the arguments of `f(2, 3)`
  // doesn't end it.
  EXPECT_EQ(text_of_node(item.variants[3].discriminant), "= 1 + f ( 2 , 3 )");
  EXPECT_EQ(item.variants[4].attrs.size(), 1u);
  EXPECT_EQ(text_of_node(item.variants[4].discriminant), "= - 1");
  EXPECT_FALSE(item.variants[4].comma.has_value());
}

// Commas inside the generic arguments of an expression belong to it; a `<`
// elsewhere compares.
// Field lists share storage in chunks; a list longer than a chunk has one
// of its own. Whichever way they are stored, each variant keeps its own.
TEST(DeriveInputParts, EveryVariantKeepsItsFieldsHoweverManyThereAre) {
  constexpr size_t kVariants = 700;
  constexpr size_t kLong = 300;
  // Most variants take 0 to 4 fields in turn. Variant 400 would have none by that rule and gets
  // 300 instead, so the long list lies between short ones: 4 fields in variant 399 and 1 in
  // variant 401. That makes 1400 + 300 = 1700 fields in all.
  const auto field_count = [](size_t variant) { return variant == 400 ? kLong : variant % 5; };
  std::string source = "enum E {";
  for (size_t v = 0; v < kVariants; ++v) {
    source += " V" + std::to_string(v);
    // A variant without fields is written as a unit variant, not with empty parentheses. The
    // source begins `V0, V1(T1_0, ), V2(T2_0, T2_1, ),`, each tuple list with a trailing comma.
    if (field_count(v) == 0) {
      source += ",";
      continue;
    }
    source += "(";
    for (size_t f = 0; f < field_count(v); ++f)
      source += "T" + std::to_string(v) + "_" + std::to_string(f) + ", ";
    source += "),";
  }
  const ast::DeriveInput item = derive(source + " }");
  ASSERT_EQ(item.variants.size(), kVariants);
  for (size_t v = 0; v < kVariants; ++v) {
    const std::vector<std::string> types = field_types(item.variants[v].fields);
    ASSERT_EQ(types.size(), field_count(v)) << v;
    // Each type name spells out its variant and position, so a list that ran into a neighbour's
    // storage would show a foreign name even if its length were right. The assertion ends the test
    // at the first mismatch.
    for (size_t f = 0; f < types.size(); ++f)
      ASSERT_EQ(types[f], "T" + std::to_string(v) + "_" + std::to_string(f)) << v;
  }
}

TEST(DeriveInputParts, DiscriminantsKeepTheirGenericArguments) {
  const ast::DeriveInput item = derive(
      "enum E { A = f::<u8, u16>(), B = <T as Tr<X, Y>>::C, C = g::<fn() -> u8, u8>(), D = 1 < 2, "
      "F }");
  // In `D = 1 < 2, F` the `<` must not open an argument list, or the comma and `F` would be drawn
  // into the discriminant. The count of five and the name of the last variant check that.
  ASSERT_EQ(item.variants.size(), 5u);
  EXPECT_EQ(text_of_node(item.variants[0].discriminant), "= f : : < u8 , u16 > ( )");
  EXPECT_EQ(text_of_node(item.variants[1].discriminant), "= < T as Tr < X , Y > > : : C");
  EXPECT_EQ(text_of_node(item.variants[2].discriminant), "= g : : < fn ( ) - > u8 , u8 > ( )");
  EXPECT_EQ(text_of_node(item.variants[3].discriminant), "= 1 < 2");
  EXPECT_EQ(item.variants[4].ident.text(), "F");
}

TEST(DeriveInputParts, GenericParamsByKind) {
  const ast::DeriveInput item =
      derive("struct S<'a: 'b, #[x] T: Tr<u8> + 'a = Vec<u8>, const N: usize = { 3 }>;");
  const std::vector<ast::GenericParam>& params = item.generics.params;
  // A parameter's tokens run from its attributes through its bounds to its default, while the
  // comma is held apart. The commas between the three stand outside any nested `<...>`.
  ASSERT_EQ(params.size(), 3u);
  EXPECT_EQ(params[0].kind, ast::GenericParamKind::Lifetime);
  EXPECT_EQ(text_of_node(params[0].tokens), "' a : ' b");
  EXPECT_EQ(params[1].kind, ast::GenericParamKind::Type);
  EXPECT_EQ(text_of_node(params[1].tokens), "# [ x ] T : Tr < u8 > + ' a = Vec < u8 >");
  EXPECT_EQ(params[2].kind, ast::GenericParamKind::Const);
  EXPECT_EQ(text_of_node(params[2].tokens), "const N : usize = { 3 }");
  EXPECT_FALSE(params[2].comma.has_value());
}

// The type is printed only where one was written, which tells the shorthand `&self` ("receiver &
// self") from the typed form ("receiver self : Box < Self >").
std::string receiver_text(const ast::FnArg& arg) {
  return std::string(arg.is_receiver ? "receiver " : "typed ") + text_of_node(arg.pat) +
         (arg.ty ? " : " + text_of_node(*arg.ty) : "");
}

TEST(ImplParts, ReceiversInEveryFormAndTypedParameters) {
  // One list holds all the forms, which works because the parser judges each parameter by its own
  // tokens and not by its place. `mut self: Rc<Self>` is a receiver; `mut m: u8` and `s: &'a Self`
  // are typed, although the latter mentions `Self`.
  const ast::ItemImpl item = block(
      "impl C { fn f(self, mut self, &self, &mut self, &'a self, &'a mut self, self: Box<Self>, "
      "mut self: Rc<Self>, (a, b): (u8, u8), E::V { x }: E, mut m: u8, s: &'a Self) {} }");
  ASSERT_EQ(item.items.size(), 1u);
  std::vector<std::string> params;
  for (const ast::FnArg& arg : item.items[0].fn.sig.inputs)
    params.push_back(receiver_text(arg));
  EXPECT_EQ(params,
            (std::vector<std::string>{
                "receiver self", "receiver mut self", "receiver & self", "receiver & mut self",
                "receiver & ' a self", "receiver & ' a mut self", "receiver self : Box < Self >",
                "receiver mut self : Rc < Self >", "typed ( a , b ) : ( u8 , u8 )",
                "typed E : : V { x } : E", "typed mut m : u8", "typed s : & ' a Self"}));
}

TEST(ImplParts, SignatureParts) {
  const ast::ItemImpl item = block(
      "impl C { pub default const unsafe extern \"C\" fn f<T>(x: i32, ...) -> fn() -> u8 where "
      "T: X; }");
  const ast::ImplItemFn& fn = item.items[0].fn;
  EXPECT_EQ(text_of_node(fn.vis), "pub");
  EXPECT_TRUE(fn.defaultness.has_value());
  // `pub` and `default` belong to the item and are stored outside the signature, so the qualifiers
  // begin at `const` and stop before `fn`.
  EXPECT_EQ(text_of_node(fn.sig.qualifiers), "const unsafe extern \"C\"");
  EXPECT_EQ(fn.sig.ident.text(), "f");
  EXPECT_EQ(fn.sig.generics.params.size(), 1u);
  // Only `x: i32` counts as an input; the `...` after it goes to `variadic`.
  EXPECT_EQ(fn.sig.inputs.size(), 1u);
  EXPECT_EQ(text_of_node(fn.sig.variadic), ". . .");
  // The return type is itself a `fn` pointer with a return type, so it takes in the second arrow
  // and stops at `where`. That clause is stored with the generics, though it is written after the
  // output.
  EXPECT_EQ(text_of_node(fn.sig.output), "- > fn ( ) - > u8");
  EXPECT_EQ(text_of_node(fn.sig.generics.where_clause), "where T : X");
  // A function without a block has the closing `;` as its body.
  EXPECT_EQ(text_of_node(fn.body), ";");
}

// rustc reads a variadic anywhere in the list; the parameters before the
// first one are the function's, the rest go with it as written.
TEST(ImplParts, AVariadicTakesTheRestOfTheList) {
  struct Case {
    const char* input;
    size_t inputs;
    const char* variadic;
  } cases[] = {
      {"impl S { fn f(..., x: isize, ...) {} }", 0, ". . . , x : isize , . . ."},
      {"impl S { fn f(h: &Host, #[a] x: u8, ..., y: u8,) {} }", 2, ". . . , y : u8 ,"},
      {"impl S { fn f(self, #[a] mut rest: ..., (a, b): (u8, u8)) {} }", 1,
       "# [ a ] mut rest : . . . , ( a , b ) : ( u8 , u8 )"},
  };
  // In the third input only `self` comes before the variadic, giving one input. The variadic's
  // text starts at its own attribute and pattern, `#[a] mut rest:`, not at the dots. In the
  // second, the trailing comma after `y: u8` stays in the text.
  for (const Case& c : cases) {
    const ast::ItemImpl item = block(c.input);
    ASSERT_EQ(item.items.size(), 1u) << c.input;
    const ast::Signature& sig = item.items[0].fn.sig;
    EXPECT_EQ(sig.inputs.size(), c.inputs) << c.input;
    EXPECT_EQ(text_of_node(sig.variadic), c.variadic) << c.input;
  }
}

TEST(ImplParts, ItemKindsInOrder) {
  const ast::ItemImpl item = block(
      "impl<T> Tr for S<T> where T: Copy { #![a] const A: u8 = 1; fn a() {} type B = u8; "
      "m!(x); n! { y } fn b(&self) {} static Z: u8 = 0; type const C: u8 = 2; }");
  // The trait's text includes the `for` that follows it, which the self type then leaves out.
  EXPECT_EQ(text_of_node(item.trait_), "Tr for");
  EXPECT_EQ(text_of_node(item.self_ty), "S < T >");
  EXPECT_EQ(text_of_node(item.generics.where_clause), "where T : Copy");
  // `#![a]` belongs to the block, so it doesn't become an attribute of the first `const`.
  EXPECT_EQ(item.inner_attrs.size(), 1u);
  std::vector<ast::ImplItemKind> kinds;
  for (const ast::ImplItem& impl_item : item.items)
    kinds.push_back(impl_item.kind);
  using K = ast::ImplItemKind;
  // `static` isn't given a kind of its own and is kept as `Verbatim`. `type const C` is a `Const`
  // although it starts like the type alias `B`.
  EXPECT_EQ(kinds, (std::vector<K>{K::Const, K::Fn, K::Type, K::Macro, K::Macro, K::Fn, K::Verbatim,
                                   K::Const}));
  // A macro called with parentheses takes the `;` after it, while `n! { y }` ends at its brace.
  EXPECT_EQ(text_of_node(item.items[3].tokens), "m ! ( x ) ;");
  EXPECT_EQ(text_of_node(item.items[4].tokens), "n ! { y }");
  EXPECT_EQ(text_of_node(item.items[6].tokens), "static Z : u8 = 0 ;");
  EXPECT_EQ(text_of_node(item.items[7].tokens), "type const C : u8 = 2 ;");
}

TEST(ImplParts, TraitAndSelfType) {
  struct Case {
    const char* input;
    const char* trait_;
    const char* self_ty;
  } cases[] = {
      {"impl C {}", "", "C"},
      {"impl !Send for C {}", "! Send for", "C"},
      {"impl ! {}", "", "!"},
      {"impl ! where u8: Copy {}", "", "!"},
      {"impl<T> <T as Tr>::X {}", "", "< T as Tr > : : X"},
      {"impl Fn(u8) -> u8 for F {}", "Fn ( u8 ) - > u8 for", "F"},
      {"impl dyn Tr + Send {}", "", "dyn Tr + Send"},
      {"impl<'a> From<&'a str> for &'a C {}", "From < & ' a str > for", "& ' a C"},
      // `dyn` is a trait object only before a bound; edition 2015 names
      // traits and types with it.
      {"impl dyn for dyn {}", "dyn for", "dyn"},
      {"impl dyn::Tr<dyn> for S {}", "dyn : : Tr < dyn > for", "S"},
      {"impl dyn for<'a> Tr<'a> {}", "", "dyn for < ' a > Tr < ' a >"},
      {"impl dyn (Tr) + Send {}", "", "dyn ( Tr ) + Send"},
      {"impl ?Sized + Tr {}", "", "? Sized + Tr"},
  };
  // An empty `trait_` means an inherent impl. The `!` is read by what follows: before `Send for`
  // it negates the trait, while before `{` or `where` it is the self type.
  for (const Case& c : cases) {
    const ast::ItemImpl item = block(c.input);
    EXPECT_EQ(text_of_node(item.trait_), c.trait_) << c.input;
    EXPECT_EQ(text_of_node(item.self_ty), c.self_ty) << c.input;
  }
}

TEST(ImplParts, ConstnessStandsBeforeTheTrait) {
  struct Case {
    const char* input;
    bool constness;
    const char* trait_;
  } cases[] = {
      {"impl const Tr for S {}", true, "Tr for"},
      {"unsafe impl<T: [const] Tr> const !Tr for S<T> {}", true, "! Tr for"},
      {"impl const S {}", true, ""},
      {"impl Tr<{ N }> for S {}", false, "Tr < { N } > for"},
  };
  for (const Case& c : cases) {
    const ast::ItemImpl item = block(c.input);
    // `const` is recorded apart from the trait, and also when no trait follows, as in `impl const
    // S {}`. The `!` of `const !Tr` stays in the trait's text.
    EXPECT_EQ(item.constness.has_value(), c.constness) << c.input;
    EXPECT_EQ(text_of_node(item.trait_), c.trait_) << c.input;
  }
}

}  // namespace
}  // namespace velmora::testing
