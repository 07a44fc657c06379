// A text asset of a scene: the text, shared by whoever holds it rather than copied.
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <string_view>

// Holds immutable text through a shared pointer, so copying an asset copies the pointer. A
// default-made asset holds no string and reads as empty.
class TextAsset {
  public:
    TextAsset() = default;
    TextAsset(std::string text) : text_(std::make_shared<const std::string>(std::move(text))) {}
    // A null pointer becomes an empty string, since std::string must not be built from null.
    TextAsset(const char* text) : TextAsset(std::string(text ? text : "")) {}
    TextAsset(std::string_view text) : TextAsset(std::string(text)) {}
    TextAsset(std::shared_ptr<const std::string> shared) : text_(std::move(shared)) {}

    // The view stays valid while some holder keeps the string alive.
    std::string_view text() const { return text_ ? std::string_view(*text_) : std::string_view(); }
    const std::shared_ptr<const std::string>& shared() const { return text_; }

    friend bool operator==(const TextAsset& a, std::string_view b) { return a.text() == b; }
    friend std::ostream& operator<<(std::ostream& os, const TextAsset& a) { return os << a.text(); }

  private:
    std::shared_ptr<const std::string> text_;
};
