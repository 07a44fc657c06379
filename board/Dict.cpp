#include "board/Dict.h"

#include <algorithm>
#include <cstdint>
#include <functional>

#include "glue/D.h"
#include "platform/random.h"

eng::Ref<Dict> Dict::instance;
int Dict::Entries = 0;
std::vector<std::string_view> Dict::dictionary;

namespace {

// An open-addressing set of line numbers keyed by the line's text, so FindWord costs a
// hash and a compare or two rather than a pass over 100 000 lines. It answers exactly
// as the scan would: it stores every line (empty ones and repeats included) and
// compares the stored text byte for byte.
struct WordIndex {
    std::vector<std::int32_t> slots;  // -1 = empty; size is a power of two
    std::size_t mask = 0;
    // The list the index was built over: a list resized behind the loader's back gets
    // a fresh index at the next question.
    std::size_t builtForSize = 0;
    int builtForEntries = -1;
    // Distinct odd lengths of the drawable lines (all but the last), ascending.
    std::vector<std::size_t> dealLengths;

    static std::size_t Hash(std::string_view s) { return std::hash<std::string_view>{}(s); }

    bool Current() const {
        return builtForEntries == Dict::Entries && builtForSize == Dict::dictionary.size();
    }

    void Build() {
        const auto& lines = Dict::dictionary;
        std::size_t capacity = 16;
        while (capacity < lines.size() * 2) capacity *= 2;
        slots.assign(capacity, -1);
        mask = capacity - 1;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            std::size_t slot = Hash(lines[i]) & mask;
            for (;;) {
                const std::int32_t held = slots[slot];
                if (held < 0) {
                    slots[slot] = static_cast<std::int32_t>(i);
                    break;
                }
                if (lines[static_cast<std::size_t>(held)] == lines[i]) break;  // a repeat
                slot = (slot + 1) & mask;
            }
        }

        dealLengths.clear();
        const std::size_t drawable =
            Dict::Entries > 1 ? std::min(lines.size(), static_cast<std::size_t>(Dict::Entries - 1))
                              : 0;
        for (std::size_t i = 0; i < drawable; ++i) {
            const std::size_t n = lines[i].size();
            if (n % 2 == 1 && !std::binary_search(dealLengths.begin(), dealLengths.end(), n))
                dealLengths.insert(std::lower_bound(dealLengths.begin(), dealLengths.end(), n), n);
        }
        builtForSize = lines.size();
        builtForEntries = Dict::Entries;
    }

    bool Contains(std::string_view word) const {
        const auto& lines = Dict::dictionary;
        std::size_t slot = Hash(word) & mask;
        for (;;) {
            const std::int32_t held = slots[slot];
            if (held < 0) return false;
            if (lines[static_cast<std::size_t>(held)] == word) return true;
            slot = (slot + 1) & mask;
        }
    }

    bool CanDeal(int min, int max) const {
        if (max < min || max < 1) return false;
        const auto low = static_cast<std::size_t>(std::max(min, 1));
        const auto it = std::lower_bound(dealLengths.begin(), dealLengths.end(), low);
        return it != dealLengths.end() && *it <= static_cast<std::size_t>(max);
    }
};

// The text the stored lines view into.
std::shared_ptr<const std::string>& LoadedText() {
    static std::shared_ptr<const std::string> text;
    return text;
}

WordIndex& Index() {
    static WordIndex index;
    return index;
}

WordIndex& CurrentIndex() {
    WordIndex& index = Index();
    if (!index.Current()) index.Build();
    return index;
}

}  // namespace

void Dict::OnFirstFrame() {
    if (instance && !instance->gameObject().destroyed()) {
        D::logx("Cannot have two instances of singleton. Self destruction in 3...");
        return;
    }
    instance = this;
    LoadDictionary();
}

void Dict::LoadDictionary() {
    LoadText(DictFile);
}

void Dict::LoadText(const TextAsset& asset) {
    Entries = 0;
    dictionary.clear();
    LoadedText() = asset.shared() ? asset.shared() : std::make_shared<const std::string>();
    const std::string_view text = *LoadedText();
    // One exact reservation: a guess from the text's size overshoots by a fifth, which
    // for a hundred thousand lines is most of a megabyte held for nothing.
    std::size_t lines = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')))
            ++lines;
    dictionary.reserve(lines + 1);

    std::size_t start = 0;
    const std::size_t end = text.size();
    while (start < end) {
        std::size_t stop = start;
        while (stop < end && text[stop] != '\n' && text[stop] != '\r') ++stop;
        dictionary.emplace_back(text.substr(start, stop - start));
        ++Entries;
        if (stop == end) break;  // a last line without a terminator
        start = stop + 1;
        if (text[stop] == '\r' && start < end && text[start] == '\n') ++start;
    }

    Index().Build();
    const bool marker = Index().Contains("ZYMURGY");
    D::logx(marker ? "Contains ZYMURGY" : "Dictionary Load Failed");
}

bool Dict::FindWord(std::string_view word) {
    return CurrentIndex().Contains(word);
}

std::string Dict::FindAndMarkWord(int min, int max) {
    if (!CurrentIndex().CanDeal(min, max)) {
        D::logx("Dictionary has no word of odd length {0} to {1} to deal", min, max);
        return {};
    }
    // CanDeal saw a fitting word among the drawable keys, so this ends.
    const int drawable = std::min(Entries - 1, static_cast<int>(dictionary.size()));
    for (;;) {
        const int key = eng::Random::Range(0, drawable);
        const std::string_view word = dictionary[static_cast<std::size_t>(key)];
        const auto length = static_cast<int>(word.size());
        if (length % 2 == 0 || length < min || length > max) continue;
        return std::string(word);
    }
}
