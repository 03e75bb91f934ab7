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

  // Whether the sink keeps what it is given, so that knowing the size ahead
  // lets it allocate once; and the room it then makes for `entries` more.
  virtual bool keeps_output() const { return false; }
  virtual void reserve(size_t /*entries*/) {}
  // False for a sink that looks only at the shape of what it is given, so
  // that a writer may hand it any one token in place of a literal it would
  // have to make.
  virtual bool needs_texts() const { return true; }

 protected:
  ~TokenSink() = default;
};

// Counts the entries that it is given and keeps none.
class CountingSink final : public TokenSink {
 public:
  void write(std::span<const Token> trees, const TokenStream& /*owner*/) override {
    count_ += trees.size();
  }
  void write(const Token& /*token*/) override { ++count_; }
  void open_group(Delimiter, Span, Span, Span) override { ++count_; }
  void close_group() override { ++count_; }
  using TokenSink::write;
  bool needs_texts() const override { return false; }

  size_t count() const { return count_; }

 private:
  size_t count_ = 0;
};

// Runs `write(sink)` into `out`. A sink that keeps its output is sized first
// by a dry run into a CountingSink: a large output then takes one allocation
// rather than a chain of doublings, each a fresh block of memory to fault in.
template <typename Write>
void write_sized(TokenSink& out, const Write& write) {
  if (out.keeps_output()) {
    CountingSink count;
    write(count);
    out.reserve(count.count());
  }
  write(out);
}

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
  bool keeps_output() const override { return true; }
  void reserve(size_t entries) override { out_.reserve(out_.size() + entries); }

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
