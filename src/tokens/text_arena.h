// Where the texts of token streams are stored, and who owns the storage: how
// TokenStream and ExpansionTexts keep their texts, out of the token model's
// public header. Defined in token.cpp, beside the streams whose pushes and
// copies call it in their loops.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "tokens/token.h"

namespace velmora {

// Append-only storage for token texts. Records never move once written, so a
// token may point at one for as long as the arena lives. Every stream that
// holds a text of the arena owns it, as does the ExpansionTexts that made it;
// the owners are counted atomically (the streams of a template made once are
// shared by the expansions of every thread), and the last one frees it.
class TextArena {
 public:
  TextArena(const TextArena&) = delete;
  TextArena& operator=(const TextArena&) = delete;

  // A new, empty arena, whose one owner is the caller.
  static TextArena* make_owned();
  // One more owner of `arena`; one fewer, the last of which frees it.
  static void add_owner(TextArena* arena);
  static void drop_owner(TextArena* arena);
  bool has_one_owner() const;

  // Sizes the next chunk for `bytes` of texts, so that a caller that knows
  // them in advance (the lexer, from its source) fills one chunk.
  void reserve(size_t bytes);
  const TextRecord* add(std::string_view text, uint32_t suffix_len);
  // Forgets every text, keeping the last chunk's storage for the next ones;
  // only for an arena whose texts no token refers to any more.
  void rewind();

 private:
  TextArena() = default;
  ~TextArena();

  std::byte* next_ = nullptr;
  size_t left_ = 0;
  size_t last_chunk_ = 0;
  size_t next_chunk_ = 256;
  static constexpr size_t kMaxChunk = size_t{1} << 20;

  std::vector<std::byte*> chunks_;
  size_t owners_ = 1;
};

// The arena of the innermost ExpansionTexts on this thread, if any.
TextArena* innermost_expansion_arena();

}  // namespace velmora
