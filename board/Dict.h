// The game's word list: whether a run of letters is a word, and which word to deal.
//
// The list lives in static storage, shared by the whole process and kept across scene
// loads; each game scene's dictionary object reloads it from its DictFile.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "board/TextAsset.h"
#include "platform/object.h"

// The loaded lines, each as where it starts in the loaded text (the list holds the text):
// four bytes a line where a view of its own took sixteen. Line i runs up to the
// terminator ("\n", "\r\n" or "\r") before the next line's start, the last one to the
// text's end.
class DictLines {
  public:
    class Iterator {
      public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::string_view;

        Iterator() = default;
        std::string_view operator*() const { return (*lines_)[i_]; }
        std::string_view operator[](difference_type n) const {
            return (*lines_)[i_ + static_cast<std::size_t>(n)];
        }
        Iterator& operator++() { return ++i_, *this; }
        Iterator operator++(int) { return {lines_, i_++}; }
        Iterator& operator--() { return --i_, *this; }
        Iterator operator--(int) { return {lines_, i_--}; }
        Iterator& operator+=(difference_type n) { return i_ += static_cast<std::size_t>(n), *this; }
        Iterator& operator-=(difference_type n) { return i_ -= static_cast<std::size_t>(n), *this; }
        friend Iterator operator+(Iterator it, difference_type n) { return it += n; }
        friend Iterator operator+(difference_type n, Iterator it) { return it += n; }
        friend Iterator operator-(Iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const Iterator& a, const Iterator& b) {
            return static_cast<difference_type>(a.i_) - static_cast<difference_type>(b.i_);
        }
        friend bool operator==(const Iterator& a, const Iterator& b) { return a.i_ == b.i_; }
        friend auto operator<=>(const Iterator& a, const Iterator& b) { return a.i_ <=> b.i_; }

      private:
        friend class DictLines;
        Iterator(const DictLines* lines, std::size_t i) : lines_(lines), i_(i) {}
        const DictLines* lines_ = nullptr;
        std::size_t i_ = 0;
    };

    std::size_t size() const { return starts_.empty() ? 0 : starts_.size() - 1; }
    bool empty() const { return size() == 0; }
    std::string_view operator[](std::size_t i) const {
        std::string_view line = text_.substr(starts_[i], starts_[i + 1] - starts_[i]);
        if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        return line;
    }
    Iterator begin() const { return {this, 0}; }
    Iterator end() const { return {this, size()}; }
    // What the offsets hold (the text is counted apart).
    std::size_t HeldBytes() const { return starts_.capacity() * sizeof(std::uint32_t); }

  private:
    friend class Dict;
    std::string_view text_;
    std::vector<std::uint32_t> starts_;  // one a line, then the text's end
};

class Dict final : public eng::Behaviour {
  public:
    // The word list's text, one word a line, as the scene layout hands it over (the
    // text of the dictionary asset, see board/DictionaryAsset.h).
    TextAsset DictFile;
    // Words that are never dealt or opened with, one a line (offensive words the list
    // holds so that a player may still form them). Look-ups ignore it.
    TextAsset ExcludeFile;

    static eng::Ref<Dict> instance;
    // Number of lines loaded.
    static int Entries;
    // Line number (0-based, file order) -> the line as read, without its terminator, a
    // view into the loaded text, which the list holds, so the words are not copied one
    // by one. Written only by a load; the lookup index is rebuilt with it.
    static DictLines dictionary;

    // True if some stored line equals word exactly (byte for byte, case-sensitive).
    static bool FindWord(std::string_view word);
    // A random stored word of odd length within [min, max], never the last line, never
    // an excluded word, and only of the capitals A to Z (what the grid can show). When
    // the list holds no such word, a word of the drawable length nearest the range
    // (with a log line); empty only when nothing at all can be dealt.
    static std::string FindAndMarkWord(int min, int max);
    // True when the word is on the exclusion list.
    static bool IsExcluded(std::string_view word);
    // Replaces the exclusion list: one word a line; blank lines and lines starting with
    // '#' are skipped.
    static void LoadExclusions(const TextAsset& text);

    // What the loaded list holds in memory: its text, the views into it and the index.
    static std::size_t HeldBytes();

    // Reads DictFile into the static list, and ExcludeFile into the exclusion list.
    void LoadDictionary();
    // The load itself, for callers that hold the text without a dictionary object: the
    // list keeps the asset's text (a copy of a plain text).
    static void LoadText(const TextAsset& text);

    void OnFirstFrame() override;
};
