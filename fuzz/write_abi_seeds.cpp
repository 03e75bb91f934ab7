// write_abi_seeds KIND OUT_DIR FILE...: the seed corpus of fuzz_abi. Each Rust
// source file is lexed and encoded as the adapter would encode it, behind the
// macro byte KIND, and written to OUT_DIR as KIND_NAME.bin after the file.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "abi/codec.h"
#include "lex/lexer.h"

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s KIND OUT_DIR FILE...\n", argv[0]);
    return 2;
  }
  const auto kind = static_cast<uint8_t>(std::atoi(argv[1]));
  const std::filesystem::path out_dir = argv[2];
  for (int i = 3; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    velmora::SpanTable spans;
    velmora::Result<velmora::TokenStream> lexed = velmora::lex(source, spans);
    if (!lexed.ok()) {
      std::fprintf(stderr, "%s does not lex; skipped\n", argv[i]);
      continue;
    }
    std::vector<uint8_t> bytes{kind};
    velmora::abi::encode_stream(lexed.value(), bytes);
    std::filesystem::path name = std::filesystem::path(argv[i]).stem();
    std::ofstream(out_dir / (std::string(argv[1]) + "_" + name.string() + ".bin"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  return 0;
}
