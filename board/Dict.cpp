#include "board/Dict.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>

#include "glue/D.h"
#include "platform/random.h"

eng::Ref<Dict> Dict::instance;
int Dict::Entries = 0;
DictLines Dict::dictionary;

namespace {

// Where the line starting at `at` ends: its terminator, or the text's end.
std::size_t LineEnd(std::string_view text, std::size_t at) {
    while (at < text.size() && text[at] != '\n' && text[at] != '\r') ++at;
    return at;
}

}  // namespace

std::size_t DictLines::Next(std::size_t at) const {
    const std::size_t stop = LineEnd(text_, at);
    if (stop == text_.size()) return stop;
    if (text_[stop] == '\r' && stop + 1 < text_.size() && text_[stop + 1] == '\n') return stop + 2;
    return stop + 1;
}

std::string_view DictLines::LineAt(std::size_t at) const {
    if (at >= text_.size()) return {};
    return text_.substr(at, LineEnd(text_, at) - at);
}

std::size_t DictLines::StartOf(std::size_t i) const {
    if (i >= size_) return text_.size();
    std::size_t at = heads_[i / kStride];
    for (std::size_t k = i % kStride; k > 0; --k) at = Next(at);
    return at;
}

bool DictLines::SortedContains(std::string_view word) const {
    // The first block whose first line comes after the word; the one before holds it.
    std::size_t lo = 0, hi = heads_.size();
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (LineAt(heads_[mid]) <= word)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo == 0) return false;
    std::size_t at = heads_[lo - 1];
    for (std::size_t i = (lo - 1) * kStride; i < size_ && i < lo * kStride; ++i) {
        const std::string_view line = LineAt(at);
        if (line == word) return true;
        if (word < line) return false;
        at = Next(at);
    }
    return false;
}

namespace {

// Longest word a deal or the opening row can hold: the grid's width.
constexpr std::size_t kLongestDeal = 15;

std::vector<std::string>& Excluded() {
    static std::vector<std::string> words;  // sorted
    return words;
}

bool Drawable(std::string_view w) {
    if (w.empty() || w.size() > kLongestDeal) return false;
    for (const char ch : w)
        if (ch < 'A' || ch > 'Z') return false;
    return !Dict::IsExcluded(w);
}

// How FindWord avoids a pass over 100 000 lines. A list in byte order (as the shipped
// one is) needs nothing more: a binary search over its lines. Any other gets an
// open-addressing set of line numbers keyed by the line's text, a megabyte for the
// shipped list's length. Either answers exactly as the scan would: every line counts
// (empty ones and repeats included) and the stored text is compared byte for byte.
struct WordIndex {
    bool sorted = false;
    std::vector<std::int32_t> slots;  // -1 = empty; size is a power of two
    std::size_t mask = 0;
    // The list the index was built over: a list resized behind the loader's back gets
    // a fresh index at the next question.
    std::size_t builtForSize = 0;
    int builtForEntries = -1;
    // Number of drawable lines (all but the last, see Drawable) of each length.
    std::array<int, kLongestDeal + 1> dealLengths{};
    std::size_t builtForExclusions = 0;

    static std::size_t Hash(std::string_view s) { return std::hash<std::string_view>{}(s); }

    bool Current() const {
        return builtForEntries == Dict::Entries && builtForSize == Dict::dictionary.size() &&
               builtForExclusions == Excluded().size();
    }

    void Build() {
        const auto& lines = Dict::dictionary;
        sorted = std::is_sorted(lines.begin(), lines.end());
        if (sorted) {
            slots.clear();
            slots.shrink_to_fit();
        } else {
            BuildSlots();
        }

        dealLengths.fill(0);
        auto line = lines.begin();
        for (std::size_t i = 0; i < DrawableKeys(); ++i, ++line)
            if (const std::string_view w = *line; Drawable(w)) ++dealLengths[w.size()];
        builtForSize = lines.size();
        builtForEntries = Dict::Entries;
        builtForExclusions = Excluded().size();
    }

    void BuildSlots() {
        const auto& lines = Dict::dictionary;
        std::size_t capacity = 16;
        while (capacity < lines.size() * 2) capacity *= 2;
        slots.assign(capacity, -1);
        mask = capacity - 1;
        auto it = lines.begin();
        for (std::size_t i = 0; i < lines.size(); ++i, ++it) {
            const std::string_view line = *it;
            std::size_t slot = Hash(line) & mask;
            for (;;) {
                const std::int32_t held = slots[slot];
                if (held < 0) {
                    slots[slot] = static_cast<std::int32_t>(i);
                    break;
                }
                if (lines[static_cast<std::size_t>(held)] == line) break;  // a repeat
                slot = (slot + 1) & mask;
            }
        }
    }

    bool Contains(std::string_view word) const {
        const auto& lines = Dict::dictionary;
        if (sorted) return lines.SortedContains(word);
        std::size_t slot = Hash(word) & mask;
        for (;;) {
            const std::int32_t held = slots[slot];
            if (held < 0) return false;
            if (lines[static_cast<std::size_t>(held)] == word) return true;
            slot = (slot + 1) & mask;
        }
    }

    static std::size_t DrawableKeys() {
        return Dict::Entries > 1
                   ? std::min(Dict::dictionary.size(), static_cast<std::size_t>(Dict::Entries - 1))
                   : 0;
    }

    bool CanDeal(int min, int max) const {
        for (int n = std::max(min, 1); n <= max && n <= static_cast<int>(kLongestDeal); ++n)
            if (n % 2 == 1 && dealLengths[static_cast<std::size_t>(n)] > 0) return true;
        return false;
    }

    // The drawable length nearest the range [min, max] (the shorter of two as near), or 0.
    std::size_t NearestLength(int min, int max) const {
        std::size_t best = 0;
        int bestDistance = 0;
        for (std::size_t n = 1; n <= kLongestDeal; ++n) {
            if (dealLengths[n] == 0) continue;
            const int len = static_cast<int>(n);
            const int distance = len < min ? min - len : len > max ? len - max : 0;
            if (best == 0 || distance < bestDistance) {
                best = n;
                bestDistance = distance;
            }
        }
        return best;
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
    LoadExclusions(ExcludeFile);
    LoadText(DictFile);
}

bool Dict::IsExcluded(std::string_view word) {
    const auto& words = Excluded();
    return std::binary_search(words.begin(), words.end(), word,
                              [](std::string_view a, std::string_view b) { return a < b; });
}

void Dict::LoadExclusions(const TextAsset& asset) {
    auto& words = Excluded();
    words.clear();
    const std::string_view text = asset.text();
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t stop = text.find_first_of("\r\n", start);
        if (stop == std::string_view::npos) stop = text.size();
        const std::string_view line = text.substr(start, stop - start);
        if (!line.empty() && line[0] != '#') words.emplace_back(line);
        start = stop + 1;
    }
    std::sort(words.begin(), words.end());
    words.erase(std::unique(words.begin(), words.end()), words.end());
    Index().builtForEntries = -1;  // which lines can be dealt has changed
}

std::size_t Dict::HeldBytes() {
    const std::size_t text = LoadedText() ? LoadedText()->capacity() : 0;
    return text + dictionary.HeldBytes() + Index().slots.capacity() * sizeof(std::int32_t);
}

void Dict::LoadText(const TextAsset& asset) {
    Entries = 0;
    dictionary.heads_.clear();
    dictionary.size_ = 0;
    LoadedText() = asset.shared() ? asset.shared() : std::make_shared<const std::string>();
    std::string_view text = *LoadedText();
    // Offsets are 32-bit: a longer text (no word list comes near) is read to that length.
    if (text.size() > UINT32_MAX) {
        D::logx("Dictionary text longer than 4 GiB, read to that length");
        text = text.substr(0, UINT32_MAX);
    }
    dictionary.text_ = text;
    std::size_t start = 0;
    const std::size_t end = text.size();
    while (start < end) {
        if (static_cast<std::size_t>(Entries) % DictLines::kStride == 0)
            dictionary.heads_.push_back(static_cast<std::uint32_t>(start));
        ++Entries;
        start = dictionary.Next(start);
    }
    dictionary.size_ = static_cast<std::size_t>(Entries);

    Index().Build();
    const bool marker = Index().Contains("ZYMURGY");
    D::logx(marker ? "Contains ZYMURGY" : "Dictionary Load Failed");
}

bool Dict::FindWord(std::string_view word) {
    return CurrentIndex().Contains(word);
}

std::string Dict::FindAndMarkWord(int min, int max) {
    const WordIndex& index = CurrentIndex();
    int low = min;
    int high = max;
    bool oddOnly = true;
    if (!index.CanDeal(min, max)) {
        // Dealing nothing would give a turn without letters; a word of another length
        // still makes a turn.
        const std::size_t n = index.NearestLength(min, max);
        if (n == 0) {
            D::logx("Dictionary has no word to deal");
            return {};
        }
        D::logx("Dictionary has no word of odd length {0} to {1} to deal, dealing {2} letters", min,
                max, static_cast<int>(n));
        low = high = static_cast<int>(n);
        oddOnly = false;
    }
    // The index saw a fitting word among the drawable keys, so this ends.
    const int drawable = static_cast<int>(WordIndex::DrawableKeys());
    for (;;) {
        const int key = eng::Random::Range(0, drawable);
        const std::string_view word = dictionary[static_cast<std::size_t>(key)];
        const auto length = static_cast<int>(word.size());
        if ((oddOnly && length % 2 == 0) || length < low || length > high || !Drawable(word))
            continue;
        return std::string(word);
    }
}
