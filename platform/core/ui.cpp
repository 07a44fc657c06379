/*
 * Implements the widget kit: placing widgets on canvas and screen, fitting label text, picking
 * sprites, clicking buttons and cloning object trees. A widget's rectangle goes from its own space
 * through the nearest canvas above it to screen pixels, and buttons test new touches against that
 * result. Labels keep their fitted text until the text or a measure changes. Clone() copies
 * children first, then the kit's components field by field, and leaves other components to their
 * own Cloneable code.
 */
#include "platform/ui.h"

#include <algorithm>
#include <type_traits>
#include <typeinfo>

#include "platform/font.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/screen.h"

namespace eng::ui {
namespace {

// The corners of a widget in its canvas's units.
Rect CanvasCorners(const Widget& w, const Canvas*& canvasOut) {
    canvasOut = w.canvas();
    if (!canvasOut) return {};
    // Going through world space lets any number of transforms lie between the widget and its
    // canvas.
    const Mat4 toCanvas = canvasOut->transform().worldToLocal() * w.transform().localToWorld();
    // The pivot is the local origin: a size of 100 by 40 with pivot (0.5, 0.5) runs from (-50,
    // -20) to (50, 20).
    const Vec3 a = toCanvas.MultiplyPoint({-w.pivot.x * w.size.x, -w.pivot.y * w.size.y, 0});
    const Vec3 b =
        toCanvas.MultiplyPoint({(1 - w.pivot.x) * w.size.x, (1 - w.pivot.y) * w.size.y, 0});
    // A negative scale swaps the corners, so the smaller and larger values are sorted out to keep
    // width and height from going negative.
    const float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    return {x0, y0, std::max(a.x, b.x) - x0, std::max(a.y, b.y) - y0};
}

constexpr std::string_view kEllipsis = "\xE2\x80\xA6";

}  // namespace

// Starts at the widget's own object, so a canvas on the same object counts, and the nearest one
// wins.
const Canvas* Widget::canvas() const {
    for (const Transform* t = &transform(); t; t = t->parent())
        if (auto* c = t->gameObject().GetComponent<Canvas>()) return c;
    return nullptr;
}

Rect Widget::CanvasRect() const {
    const Canvas* c = nullptr;
    return CanvasCorners(*this, c);
}

Rect Widget::ScreenRect() const {
    const Canvas* c = nullptr;
    const Rect r = CanvasCorners(*this, c);
    // Without a canvas or a positive reference size there is no scale to divide by, so the
    // rectangle is empty.
    if (!c || c->referenceSize.x <= 0 || c->referenceSize.y <= 0) return {};
    // Each axis has its own factor: a screen width of 1920 over a reference width of 960 doubles x
    // and width, whatever the height does.
    const float sx = static_cast<float>(Screen::width()) / c->referenceSize.x;
    const float sy = static_cast<float>(Screen::height()) / c->referenceSize.y;
    return {r.x * sx, r.y * sy, r.width * sx, r.height * sy};
}

void Label::SetText(std::string_view text) {
    // Setting the same text each frame costs only this comparison and keeps the fitted result.
    if (fitted_ && text == text_) return;
    text_.assign(text);
    fitted_ = false;
}

// Fits the text on demand and keeps the result in shown_. The reference points to that member, so
// its content changes with the next refit.
const std::string& Label::shownText() const {
    const float room = size.x - 2 * padding;
    if (fitted_ && room == fittedWidth_ && fontSize == fittedSize_ && bold == fittedBold_)
        return shown_;
    fitted_ = true;
    fittedWidth_ = room;
    fittedSize_ = fontSize;
    fittedBold_ = bold;

    // Re-encode code point by code point, so broken bytes become U+FFFD and a cut never
    // splits a character.
    shown_.clear();
    const Font* font = Font::Default().get();
    std::size_t lastFit = 0;  // bytes of shown_ that fit together with an ellipsis
    const float ellipsis = font ? font->MeasureText(kEllipsis, fontSize) : 0;
    float width = 0;
    char32_t prev = 0;
    for (std::size_t i = 0; i < text_.size();) {
        // NextCodepoint() moves i forward; the loop header has no step of its own.
        const char32_t cp = NextCodepoint(text_, i);
        char buf[4];
        std::size_t n = 0;
        if (cp < 0x80) {
            buf[n++] = static_cast<char>(cp);
        } else if (cp < 0x800) {
            // Two bytes hold 5 + 6 bits: U+00E9 becomes C3 A9.
            buf[n++] = static_cast<char>(0xC0 | (cp >> 6));
            buf[n++] = static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            buf[n++] = static_cast<char>(0xE0 | (cp >> 12));
            buf[n++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            buf[n++] = static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            buf[n++] = static_cast<char>(0xF0 | (cp >> 18));
            buf[n++] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            buf[n++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            buf[n++] = static_cast<char>(0x80 | (cp & 0x3F));
        }
        // Line breaks and other controls would draw as nothing or break the row.
        if (cp < 0x20 || cp == 0x7F) {
            buf[0] = ' ';
            n = 1;
        }
        shown_.append(buf, n);
        // Nothing can be measured without a font, so the text is kept whole.
        if (!font) continue;
        // Measured a character at a time: a name of thousands of marks costs no more
        // than its length.
        const char32_t drawn = n == 1 ? static_cast<char32_t>(buf[0]) : cp;
        width += font->MeasureText(std::string_view(buf, n), fontSize);
        if (prev) width += font->Kerning(prev, drawn, fontSize);
        prev = drawn;
        // With room 50, an ellipsis of 10 and characters of 12, four characters take 48 and are
        // shown whole. A fifth makes 60, so the text goes back to three, the last count that left
        // space for the ellipsis (36 + 10).
        if (width > room) {
            shown_.resize(lastFit);
            shown_ += kEllipsis;
            return shown_;
        }
        if (width + ellipsis <= room) lastFit = shown_.size();
    }
    return shown_;
}

void Image::SetSprite(std::string_view name) {
    // The atlas must be set before the sprite. An unknown name logs a warning and leaves the
    // current sprite in place.
    if (!atlas || atlas->IndexOf(name) < 0) {
        LogConsole::Warning("atlas " + (atlas ? atlas->name : std::string("(none)")) +
                            " has no sprite \"" + std::string(name) + "\"");
        return;
    }
    sprite_.assign(name);
}

const SpriteFace* Image::face() const {
    if (!atlas) return nullptr;
    // Looked up by name on each call, so after a change of atlas the same name finds the new
    // atlas's face, or null if it has none.
    const int i = atlas->IndexOf(sprite_);
    return i < 0 ? nullptr : &atlas->faces[static_cast<std::size_t>(i)];
}

void Button::OnFrame() {
    if (!interactable || !onClick) return;
    const Widget* w = gameObject().GetComponent<Widget>();
    if (!w || !w->visible()) return;
    const int n = Input::touchCount();
    for (int i = 0; i < n; ++i) {
        const Touch t = Input::GetTouch(i);
        // Only a touch that starts in this frame counts; one that slides onto the button does
        // nothing.
        if (t.phase != TouchPhase::Began) continue;
        const Rect r = w->ScreenRect();
        // The far edges are excluded, so a touch on the border of two adjoining buttons belongs to
        // one of them.
        if (t.position.x >= r.x && t.position.x < r.xMax() && t.position.y >= r.y &&
            t.position.y < r.yMax()) {
            Click();
            // Two touches in one frame still give one click, and nothing is read after the
            // handler, which may have changed the scene.
            return;
        }
    }
}

// Runs the handler without looking at interactable or visibility, which only OnFrame() checks.
void Button::Click() const {
    if (onClick) onClick();
}

namespace {

// Returns false without touching the target when the component is not a T, which lets Clone() try
// one type after another.
template <class T>
bool CopyAs(const Component& from, GameObject& to) {
    auto* source = dynamic_cast<const T*>(&from);
    if (!source) return false;
    T* copy = to.AddComponent<T>();
    // Components are not copyable as a whole (their life token is their own), so the
    // kit's plain fields are copied one by one.
    if constexpr (std::is_base_of_v<Widget, T>) {
        copy->enabled = source->enabled;
        copy->renderLayer = source->renderLayer;
        copy->sortingOrder = source->sortingOrder;
        copy->material = source->material;
        copy->size = source->size;
        copy->pivot = source->pivot;
        copy->color = source->color;
    }
    if constexpr (std::is_same_v<T, Label>) {
        copy->fontSize = source->fontSize;
        copy->align = source->align;
        copy->bold = source->bold;
        copy->padding = source->padding;
        copy->SetText(source->text());
    }
    if constexpr (std::is_same_v<T, Image>) {
        copy->atlas = source->atlas;
        copy->sliceCorner = source->sliceCorner;
        // Must follow the atlas, in which SetSprite() looks the name up; an image without a sprite
        // is skipped to avoid a false warning.
        if (!source->spriteName().empty()) copy->SetSprite(source->spriteName());
    }
    if constexpr (std::is_same_v<T, Button>) {
        copy->enabled = source->enabled;
        // Copied as it is: pointers the handler captured still lead to the original's objects.
        copy->onClick = source->onClick;
        copy->interactable = source->interactable;
    }
    if constexpr (std::is_same_v<T, Canvas>) copy->referenceSize = source->referenceSize;
    return true;
}

}  // namespace

GameObject* Clone(const GameObject& original, Transform* parent) {
    GameObject* copy = CreateGameObject(original.name, parent);
    if (!copy) return nullptr;
    copy->layer = original.layer;
    copy->tag = original.tag;
    const Transform& from = original.transform();
    copy->transform().localPosition = from.localPosition;
    copy->transform().localRotation = from.localRotation;
    copy->transform().localScale = from.localScale;
    // Destroyed children that are still in the list are left out of the copy.
    for (const Transform* child : from.children())
        if (!child->gameObject().destroyed()) Clone(child->gameObject(), &copy->transform());
    for (const auto& c : original.components()) {
        // The first match ends the chain, and a class derived from one of these four is copied as
        // that base type.
        if (CopyAs<Label>(*c, *copy) || CopyAs<Image>(*c, *copy) || CopyAs<Button>(*c, *copy) ||
            CopyAs<Canvas>(*c, *copy))
            continue;
        const auto& component = *c;  // typeid of a plain reference: no call inside it
        // Needs the exact type: a dynamic_cast would also accept other Widget subclasses and
        // reduce them to plain widgets before their Cloneable code is asked.
        if (typeid(component) == typeid(Widget)) {
            CopyAs<Widget>(*c, *copy);
            continue;
        }
        // A component that is neither a kit type nor Cloneable is silently missing from the copy.
        if (auto* cloneable = dynamic_cast<const Cloneable*>(c.get())) cloneable->CloneInto(*copy);
    }
    // Set last, when children and components are in place.
    copy->SetActive(original.activeSelf());
    return copy;
}

}  // namespace eng::ui
