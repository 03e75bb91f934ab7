// Where a generator's output goes as it is made: a sink receives the tokens in
// order, without the whole output ever being held by the writer. A group
// arrives as an open with all three of its spans, its contents, then a
// close; a run of whole trees copied from a stream arrives in one call, so
// that a writer pays one virtual call per run rather than per token.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "tokens/token.h"

namespace velmora {

class TokenSink {
 public:
  // Whole token trees of `owner`, in order; their texts live as long as
  // `owner` does.
  virtual void write(std::span<const Token> trees, const TokenStream& owner) = 0;
  // One token that is neither end of a group; its text lives at least for
  // the call.
  virtual void write(const Token& token) = 0;
  virtual void open_group(Delimiter delimiter, Span open, Span close, Span whole) = 0;
  // Closes the innermost group that `open_group` opened.
  virtual void close_group() = 0;

  void write(const TokenStream& trees) { write(trees.tokens(), trees); }

 protected:
  ~TokenSink() = default;
};

// The sink that keeps what it receives: appends it to a stream, giving each
// group its size when it closes.
class StreamSink final : public TokenSink {
 public:
  explicit StreamSink(TokenStream& out) : out_(out) {}

  void write(std::span<const Token> trees, const TokenStream& owner) override;
  void write(const Token& token) override;
  void open_group(Delimiter delimiter, Span open, Span close, Span whole) override;
  void close_group() override;
  using TokenSink::write;

 private:
  struct OpenGroup {
    size_t index;
    Span close;
    Span whole;
  };

  TokenStream& out_;
  std::vector<OpenGroup> open_;
};

}  // namespace velmora
