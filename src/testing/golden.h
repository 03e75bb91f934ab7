// Golden files for tests whose expectation is a whole output: the text is kept
// in the repository and compared. With VELMORA_UPDATE_GOLDEN=1 in the
// environment the files are written instead: read the diff before committing
// it.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "lex/lexer.h"
#include "tokens/token.h"

namespace velmora::testing {

// One row of a table of golden expansions: the golden file's name (without
// ".txt") and the input.
struct GoldenCase {
  const char* name;
  const char* input;
};

// Names a row by its file in the test's output.
inline void PrintTo(const GoldenCase& c, std::ostream* os) {
  *os << c.name;
}

// The golden file of `c` in `folder`: FOLDER/NAME.txt.
std::string golden_file(std::string_view folder, const GoldenCase& c);

// Compares `actual` with the file at `path`, or writes it there when updating.
void expect_golden(const std::string& path, const std::string& actual);

// The golden text of one expansion: the input source, then the output's token
// dump.
std::string expansion_text(std::string_view input, const TokenStream& output,
                           const SpanTable& spans);

}  // namespace velmora::testing
