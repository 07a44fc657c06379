// Packs a word list for the page's download (board/WordPack.h) and checks that it
// unpacks to the very same bytes.
//   glyphery-pack-words IN.txt OUT.pack
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "board/WordPack.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: glyphery-pack-words IN.txt OUT.pack\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "glyphery-pack-words: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::string why;
    const auto packed = WordPack::Pack(text, &why);
    if (!packed) {
        std::fprintf(stderr, "glyphery-pack-words: %s cannot be packed: %s\n", argv[1],
                     why.c_str());
        return 1;
    }
    if (WordPack::Unpack(*packed) != text) {
        std::fprintf(stderr, "glyphery-pack-words: %s does not come back whole\n", argv[1]);
        return 1;
    }
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    if (!out.write(packed->data(), static_cast<std::streamsize>(packed->size())) || !out.flush()) {
        std::fprintf(stderr, "glyphery-pack-words: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
