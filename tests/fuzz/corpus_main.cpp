// Runs the fuzz target over every file of the corpus folders given, then over seeded
// mutations of them (bytes flipped, cut, repeated, spliced), so that the tests run what
// the fuzzer found without needing the fuzzer.
//   recording_corpus [--mutations N] DIR...
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv) {
    long mutations = 2000;
    std::vector<std::vector<std::uint8_t>> inputs;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--mutations") == 0 && i + 1 < argc) {
            mutations = std::strtol(argv[++i], nullptr, 10);
            continue;
        }
        for (const auto& entry : std::filesystem::directory_iterator(argv[i])) {
            if (!entry.is_regular_file()) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            inputs.emplace_back(std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>());
        }
    }
    if (inputs.empty()) {
        std::fprintf(stderr, "recording_corpus: no corpus files\n");
        return 2;
    }
    for (const auto& in : inputs) LLVMFuzzerTestOneInput(in.data(), in.size());

    std::mt19937_64 rng(20270102);
    for (long m = 0; m < mutations; ++m) {
        std::vector<std::uint8_t> v = inputs[rng() % inputs.size()];
        const int edits = 1 + static_cast<int>(rng() % 4);
        for (int e = 0; e < edits && !v.empty(); ++e) {
            const std::size_t at = rng() % v.size();
            switch (rng() % 5) {
                case 0:
                    v[at] = static_cast<std::uint8_t>(v[at] ^ (1u << (rng() % 8)));
                    break;
                case 1:
                    v[at] = static_cast<std::uint8_t>(rng());
                    break;
                case 2:
                    v.resize(at);
                    break;
                case 3:
                    v.insert(v.begin() + static_cast<long>(at), v.begin(),
                             v.begin() + static_cast<long>(at));
                    break;
                default: {
                    const auto& other = inputs[rng() % inputs.size()];
                    v.insert(v.end(), other.begin(), other.end());
                }
            }
        }
        LLVMFuzzerTestOneInput(v.data(), v.size());
    }
    std::printf("recording_corpus: %zu files, %ld mutations, no fault\n", inputs.size(), mutations);
    return 0;
}
