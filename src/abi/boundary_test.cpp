#include "abi/boundary.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>

#include "testing/buffer_builder.h"
#include "testing/held_result.h"

namespace velmora::abi {
namespace {

using testing::BufferBuilder;
using testing::HeldResult;

using CoreFunction = std::function<Expansion(MacroKind, TokenStream, TokenStream)>;

// The parameter order differs from `run_expansion`: the item comes first, so that most tests can
// leave out the kind and the attribute. Empty spans decode to empty streams, so `run(core)` still
// reaches the core.
HeldResult run(const CoreFunction& core, std::span<const uint8_t> item = {},
               uint32_t kind = VELMORA_MACRO_CONTRACTTYPE, std::span<const uint8_t> attr = {}) {
  return HeldResult(run_expansion(kind, attr, item, [&](MacroKind k, TokenStream a, TokenStream i) {
    return core(k, std::move(a), std::move(i));
  }));
}

template <typename Thrown>
CoreFunction throwing(Thrown thrown) {
  // The return type must be spelled out: a body that only throws would deduce `void`, which does
  // not convert to the `Expansion` that `CoreFunction` returns.
  return [thrown](MacroKind, TokenStream, TokenStream) -> Expansion { throw thrown; };
}

TEST(Boundary, WhateverTheCoreThrowsBecomesAFailedResultWithItsMessage) {
  struct Case {
    const char* what;
    CoreFunction core;
    std::string message;
  };
  // The text of `std::bad_alloc` varies between standard libraries, so it is asked for rather than
  // written out. The `42` has no `what()`, and the empty message must still give the user
  // something to read.
  const Case cases[] = {
      {"expansion failure", throwing(ExpansionFailure{"the identifier `1x` is refused"}),
       "the identifier `1x` is refused"},
      {"standard exception", throwing(std::runtime_error("core gave up")), "core gave up"},
      {"logic error", throwing(std::logic_error("template does not lex")), "template does not lex"},
      {"out of memory", throwing(std::bad_alloc()), std::bad_alloc().what()},
      {"something else", throwing(42), "the expansion ended with an exception of unknown type"},
      {"empty message", throwing(ExpansionFailure{""}), "the expansion failed without a message"},
  };
  for (const Case& c : cases) {
    HeldResult result = run(c.core);
    EXPECT_TRUE(result.failed()) << c.what;
    EXPECT_EQ(result.text(), c.message) << c.what;
  }
}

TEST(Boundary, FailedExpansionCarriesTheCoreMessage) {
  HeldResult result = run([](MacroKind, TokenStream, TokenStream) {
    Expansion expansion;
    expansion.failed = true;
    expansion.failure_message = "identifier refused by the host";
    return expansion;
  });
  EXPECT_TRUE(result.failed());
  EXPECT_EQ(result.text(), "identifier refused by the host");
}

TEST(Boundary, CoreReceivesTheDecodedStreamsAndItsOutputIsEncoded) {
  BufferBuilder attr = BufferBuilder().ident("args", 1);
  BufferBuilder item = BufferBuilder().ident("struct", 2).ident("S", 3).punct(';', 4);
  HeldResult result = run(
      [](MacroKind kind, TokenStream a, TokenStream i) {
        // Checks in here must be `EXPECT_*`: `ASSERT_*` returns without a value, which does not
        // compile in a lambda that returns an `Expansion`.
        EXPECT_EQ(kind, MacroKind::ContractImpl);
        EXPECT_EQ(a.size(), 1u);
        EXPECT_EQ(i.size(), 3u);
        Expansion expansion;
        expansion.tokens.push_punct('#', Spacing::Alone, Span::call_site());
        expansion.tokens.append(std::move(i));
        return expansion;
      },
      item.span(), VELMORA_MACRO_CONTRACTIMPL, attr.span());
  ASSERT_FALSE(result.failed()) << result.text();
  std::vector<uint8_t> bytes(result.bytes().begin(), result.bytes().end());
  // The `#` has the call-site span, handle 0, and matches no input token, so it is written in
  // full. The three item tokens come back unchanged and shrink to their handles.
  EXPECT_EQ(bytes,
            BufferBuilder().punct('#', 0).input_token(2).input_token(3).input_token(4).bytes());
}

TEST(Boundary, UnchangedInputTreesOfTheItemComeBackByHandle) {
  BufferBuilder item = BufferBuilder()
                           .ident("S", 1)
                           .open(1, 2, 3, 4)
                           .ident("a", 5)
                           .close()
                           .ident("$crate", 6)
                           .punct(':', 7, true)
                           .punct(':', 8);
  HeldResult result = run(
      [](MacroKind, TokenStream, TokenStream i) {
        Expansion expansion;
        expansion.tokens = std::move(i);
        // Changing the spacing makes the last `:` differ from input token 8, so it needs a full
        // record. The first `:` was joint already and stays a handle, and group 2 takes its
        // contents and close with it.
        expansion.tokens[expansion.tokens.size() - 1].set_spacing(Spacing::Joint);
        return expansion;
      },
      item.span());
  ASSERT_FALSE(result.failed()) << result.text();
  std::vector<uint8_t> bytes(result.bytes().begin(), result.bytes().end());
  EXPECT_EQ(bytes, BufferBuilder()
                       .input_token(1)
                       .input_group(2)
                       .input_token(6)
                       .input_token(7)
                       .punct(':', 8, true)
                       .bytes());
}

TEST(Boundary, BadInputNeverReachesTheCore) {
  bool called = false;
  CoreFunction core = [&](MacroKind, TokenStream, TokenStream) {
    called = true;
    return Expansion();
  };
  BufferBuilder good = BufferBuilder().ident("a", 1);
  // A lone byte is too short for any record, since each starts with a tag and a flags byte.
  BufferBuilder bad = BufferBuilder().u8(7);

  HeldResult bad_item = run(core, bad.span());
  EXPECT_TRUE(bad_item.failed());
  EXPECT_EQ(bad_item.text().rfind("item tokens: ", 0), 0u) << bad_item.text();

  HeldResult bad_attr = run(core, good.span(), VELMORA_MACRO_CONTRACTTYPE, bad.span());
  EXPECT_TRUE(bad_attr.failed());
  EXPECT_EQ(bad_attr.text().rfind("attribute tokens: ", 0), 0u) << bad_attr.text();

  // 3 is the first value past `ContractImpl`, which is 2.
  HeldResult bad_kind = run(core, good.span(), 3);
  EXPECT_TRUE(bad_kind.failed());
  EXPECT_EQ(bad_kind.text(), "unknown macro kind 3");

  EXPECT_FALSE(called);
}

}  // namespace
}  // namespace velmora::abi
