// The game's word list: whether a run of letters is a word, and which word to deal.
//
// The list lives in static storage, shared by the whole process and kept across scene
// loads; each game scene's dictionary object reloads it from its DictFile.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "board/TextAsset.h"
#include "platform/object.h"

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
    // Line number (0-based, file order) -> the line as read, without its terminator: views
    // into the loaded text, which the list holds, so the words are not copied one by one.
    // Written only by a load; the lookup index is rebuilt with it.
    static std::vector<std::string_view> dictionary;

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
