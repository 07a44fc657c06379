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

// The loaded lines as views into the loaded text (the list holds the text). Where each
// line starts is kept only for every kStride-th line, four bytes a block: a line is found
// from its block's start, and walking the list goes line by line. Line i runs up to its
// terminator ("\n", "\r\n" or "\r"), the last one to the text's end.
class DictLines {
  public:
    static constexpr std::size_t kStride = 32;

    class Iterator {
      public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::string_view;

        Iterator() = default;
        std::string_view operator*() const { return lines_->LineAt(at_); }
        std::string_view operator[](difference_type n) const { return *(*this + n); }
        Iterator& operator++() {
            at_ = lines_->Next(at_);
            ++i_;
            return *this;
        }
        Iterator operator++(int) {
            Iterator was = *this;
            ++*this;
            return was;
        }
        Iterator& operator--() { return *this -= 1; }
        Iterator operator--(int) {
            Iterator was = *this;
            --*this;
            return was;
        }
        Iterator& operator+=(difference_type n) {
            i_ += static_cast<std::size_t>(n);
            at_ = lines_->StartOf(i_);
            return *this;
        }
        Iterator& operator-=(difference_type n) { return *this += -n; }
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
        Iterator(const DictLines* lines, std::size_t i)
            : lines_(lines), i_(i), at_(lines->StartOf(i)) {}
        const DictLines* lines_ = nullptr;
        std::size_t i_ = 0;
        std::size_t at_ = 0;  // where line i_ starts in the text
    };

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::string_view operator[](std::size_t i) const { return LineAt(StartOf(i)); }
    Iterator begin() const { return {this, 0}; }
    Iterator end() const { return {this, size_}; }
    // For lines in byte order: whether one equals word (a search over the blocks' first
    // lines, then along one block).
    bool SortedContains(std::string_view word) const;
    // What the block starts hold (the text is counted apart).
    std::size_t HeldBytes() const { return heads_.capacity() * sizeof(std::uint32_t); }

  private:
    friend class Dict;
    std::size_t StartOf(std::size_t i) const;
    std::size_t Next(std::size_t at) const;
    std::string_view LineAt(std::size_t at) const;

    std::string_view text_;
    std::size_t size_ = 0;
    std::vector<std::uint32_t> heads_;  // where lines 0, kStride, 2 kStride, ... start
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
