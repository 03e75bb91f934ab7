// Where every token the core writes goes as it is made: a generator's output,
// a re-emitted item, an error report. A sink receives the tokens in order,
// without the whole output ever being held by the writer, through three
// kinds of call:
//   - a run of whole trees of a stream (template text, input parts), in one
//     call, so that a writer pays one virtual call per run rather than per
//     token, and a sink may look at the run as a whole: its texts live as
//     long as the stream does, and it can tell call-site tokens from input
//     ones by their spans;
//   - one token of a stream, or one made by the writer from its parts (a
//     punctuation, an identifier or a literal whose text lives for the call);
//   - a group as an open with all three of its spans, its contents, then a
//     close.
// A stream is written by appending to it through a StreamSink.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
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
  // Tokens made from their parts; a text lives at least for the call.
  virtual void write_punct(char c, Spacing spacing, Span span) = 0;
  virtual void write_ident(std::string_view text, bool raw, Span span) = 0;
  virtual void write_literal(LiteralKind kind, std::string_view text, uint32_t suffix_len,
                             Span span) = 0;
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
  void write_punct(char, Spacing, Span) override { ++count_; }
  void write_ident(std::string_view, bool, Span) override { ++count_; }
  void write_literal(LiteralKind, std::string_view, uint32_t, Span) override { ++count_; }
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
  void write_punct(char c, Spacing spacing, Span span) override;
  void write_ident(std::string_view text, bool raw, Span span) override;
  void write_literal(LiteralKind kind, std::string_view text, uint32_t suffix_len,
                     Span span) override;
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
