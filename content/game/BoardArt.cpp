// The board's pictures: the letter tiles in their two looks, and the bonus squares with
// their labels.
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "content/game/GameArt.h"
#include "content/kit/Art.h"

namespace content {
namespace {

using namespace kit;

constexpr TileLook kDealtLook{pal::kDealtFaceTop, pal::kDealtFaceBottom,
                              pal::kDealtRim,     pal::kDealtRimDeep,
                              pal::kInk,          pal::kDealtRimDeep};
constexpr TileLook kLockedLook{pal::kLockedFaceTop, pal::kLockedFaceBottom,
                               pal::kLockedRim,     pal::kLockedRimDeep,
                               pal::kInk,           pal::kLockedRimDeep};

int LetterValue(char ch) {
    switch (ch) {
        case 'A':
        case 'E':
        case 'I':
        case 'O':
        case 'U':
            return 20;
        case 'F':
        case 'H':
        case 'J':
        case 'K':
        case 'V':
        case 'W':
        case 'X':
        case 'Y':
            return 100;
        case 'Q':
        case 'Z':
            return 200;
        default:
            return 50;
    }
}

// The face's vertical centre on a tile, in tile units.
constexpr float kTileFaceCy = 30;

// Where a tile's letter and value go, in tile units (the value's right edge and middle).
struct TileFace {
    float letter, letterX, letterY;
    float value, valueRight, valueY;
};
// The classic tile: a large letter, its value small in the lower right corner.
constexpr TileFace kClassicFace{43, 28.5f, 27.5f, 12, 55, 51};
// A tile drawn small (a phone's cell is a third of the classic one): the letter a little
// smaller and higher, the value large enough to read under it.
constexpr TileFace kCompactFace{36, 29, 21, 22, 58, 45};

// A letter tile. The 54 tiles of a face share two blank tiles and four value captions,
// painted once each.
Canvas LetterTile(const TileLook& look, std::string_view face, const TileFace& f) {
    const float size = 64 * kScale, u = kScale, mid = size / 2, faceCy = kTileFaceCy * u;
    static std::map<const TileLook*, Canvas> blanks;
    auto blank = blanks.find(&look);
    if (blank == blanks.end()) blank = blanks.emplace(&look, BlankTile(look, size)).first;
    Canvas c = blank->second;
    if (face == "@") {
        // Not yet revealed: a sparkle where the letter will be.
        c.Fill(
            Around(mid, faceCy, 14 * u, 14 * u),
            [&](float x, float y) { return paint::StarSdf(x, y, mid, faceCy, 4, 4 * u, 14 * u); },
            WithAlpha(look.rim, 0.6f));
        const float sx = mid + 11 * u, sy = faceCy - 10 * u;
        c.Fill(
            Around(sx, sy, 5 * u, 5 * u),
            [&](float x, float y) { return paint::StarSdf(x, y, sx, sy, 4, 1.5f * u, 5 * u); },
            WithAlpha(look.rim, 0.45f));
        return c;
    }
    Caption(c, face, f.letter * u, f.letterX * u, f.letterY * u, look.ink,
            WithAlpha(look.rim, 0.35f), 1.5f * u);
    const int value = LetterValue(face[0]);
    static std::map<std::pair<int, float>, Canvas> values;
    auto v = values.find({value, f.value});
    if (v == values.end())
        v = values
                .emplace(std::pair{value, f.value},
                         paint::Text(Face(), std::to_string(value), f.value * u, pal::kWhite, 1))
                .first;
    c.Put(v->second, static_cast<int>(std::lround(f.valueRight * u)) - v->second.Width(),
          static_cast<int>(std::lround(f.valueY * u)) - v->second.Height() / 2, look.value);
    return c;
}

struct BonusLook {
    std::string_view name, text, label;
    Color colour, deep;
    // Dark ink on the light gold, which white would barely show on.
    bool darkInk = false;
};
constexpr std::array<BonusLook, 5> kBonuses{{
    {"X2", "x2", "MultiplierX2", pal::kSky, pal::kSkyDeep},
    {"X3", "x3", "MultiplierX3", pal::kPink, pal::kPinkDeep},
    {"X4", "x4", "MultiplierX4", pal::kRed, pal::kRedDeep},
    {"P1000", "1K", "Multiplier1000", pal::kGreen, pal::kGreenDeep},
    {"P10000", "10K", "Multiplier10000", pal::kGold, pal::kGoldDeep, true},
}};

// The caption's ink and its outline on a bonus's colours.
Color CaptionInk(const BonusLook& b) {
    return b.darkInk ? pal::kInk : pal::kWhite;
}
Color CaptionOutline(const BonusLook& b) {
    return b.darkInk ? WithAlpha(pal::kCream, 0.6f) : Shade(b.deep, 0.3f);
}

Canvas BonusSquare(const BonusLook& b) {
    const float size = 64 * kScale, u = kScale, mid = size / 2;
    Canvas c(static_cast<int>(size), static_cast<int>(size));
    const Box all = c.All();
    c.Fill(
        all,
        [&](float x, float y) {
            return paint::RoundRectSdf(x, y, mid, mid, 28 * u, 28 * u, 9 * u);
        },
        VerticalGradient(Shade(b.colour, -0.15f), b.deep, 4 * u, 60 * u));
    // An inner ring, like a stitched border.
    c.Fill(
        all,
        [&](float x, float y) {
            return std::abs(paint::RoundRectSdf(x, y, mid, mid, 23 * u, 23 * u, 6 * u)) - 1.2f * u;
        },
        WithAlpha(pal::kWhite, 0.55f));
    if (b.name == "P10000" || b.name == "P1000") {
        c.Fill(
            Around(mid, mid, 21 * u, 21 * u),
            [&](float x, float y) { return paint::StarSdf(x, y, mid, mid, 5, 9 * u, 21 * u); },
            WithAlpha(pal::kWhite, 0.25f));
    }
    const float pixels = b.text.size() > 2 ? 22 * u : 28 * u;
    Caption(c, b.text, pixels, mid, mid, CaptionInk(b), CaptionOutline(b), 1.5f * u);
    return c;
}

Canvas BonusLabel(const BonusLook& b) {
    const float w = 128 * kScale, h = 48 * kScale, u = kScale;
    Canvas shape(static_cast<int>(w), static_cast<int>(h));
    const Box all = shape.All();
    auto pill = [&](float x, float y) {
        return paint::RoundRectSdf(x, y, w / 2, h / 2 - u, 60 * u, 20 * u, 20 * u);
    };
    shape.Fill(
        all, [&](float x, float y) { return pill(x, y) - 2.5f * u; }, pal::kWhite);
    shape.Fill(all, pill, VerticalGradient(Shade(b.colour, -0.1f), b.deep, 4 * u, 44 * u));
    shape.Fill(
        all,
        [&](float x, float y) {
            return paint::RoundRectSdf(x, y, w / 2, 12 * u, 52 * u, 5 * u, 5 * u);
        },
        WithAlpha(pal::kWhite, 0.3f), 2 * u);
    // The payout is part of the picture, so the label fades as one piece.
    const std::string_view text = b.name == "P1000"    ? "+1000"
                                  : b.name == "P10000" ? "+10000"
                                                       : b.text;
    Caption(shape, text, text.size() > 4 ? 26 * u : 30 * u, w / 2, h / 2, CaptionInk(b),
            CaptionOutline(b), 1.5f * u);
    return shape;
}

bool IsTileFace(std::string_view face) {
    return face == "@" || (face.size() == 1 && face[0] >= 'A' && face[0] <= 'Z');
}

constexpr std::string_view kCompact = "compact-";

// "dealt-A", "dealt-compact-A": a tile face of the look, classic or compact.
bool PaintTile(std::string_view name, std::string_view prefix, const TileLook& look, Canvas& out) {
    if (!name.starts_with(prefix)) return false;
    name.remove_prefix(prefix.size());
    const bool compact = name.starts_with(kCompact);
    if (compact) name.remove_prefix(kCompact.size());
    if (!IsTileFace(name)) return false;
    out = LetterTile(look, name, compact ? kCompactFace : kClassicFace);
    return true;
}

bool PaintBoardPicture(std::string_view name, Canvas& out) {
    if (PaintTile(name, "dealt-", kDealtLook, out) || PaintTile(name, "locked-", kLockedLook, out))
        return true;
    for (const BonusLook& b : kBonuses) {
        if (name == "bonus-" + std::string(b.name)) {
            out = BonusSquare(b);
            return true;
        }
        if (name == "label-" + std::string(b.label)) {
            out = BonusLabel(b);
            return true;
        }
    }
    return false;
}

void BoardPictureNames(std::vector<std::string>& names) {
    for (const char* look : {"dealt-", "locked-"})
        for (const std::string_view kind : {std::string_view{}, kCompact}) {
            const std::string prefix = std::string(look) + std::string(kind);
            names.push_back(prefix + "@");
            for (char ch = 'A'; ch <= 'Z'; ++ch) names.push_back(prefix + ch);
        }
    for (const BonusLook& b : kBonuses) {
        names.push_back("bonus-" + std::string(b.name));
        names.push_back("label-" + std::string(b.label));
    }
}

// The faces' pictures, classic or compact; the collection and its faces' names stay.
void SetFaces(eng::SpriteCollection& c, bool compact) {
    const TileFace& f = compact ? kCompactFace : kClassicFace;
    const std::string prefix = c.name + "-" + std::string(compact ? kCompact : "");
    for (eng::SpriteFace& face : c.faces) {
        face.texture = PictureOnDemand(prefix + face.name);
        face.textSize = face.name == "@" ? 0 : f.value;
    }
}

// The collections stay the same objects for good (every tile holds them); only their
// faces' pictures change with the tiles' size.
std::shared_ptr<eng::SpriteCollection> MakeTiles(std::string_view look) {
    auto c = std::make_shared<eng::SpriteCollection>();
    c->name = std::string(look);
    auto face = [&](std::string name) {
        eng::SpriteFace f;
        f.name = std::move(name);
        f.size = {64, 64};
        f.pivot = {0, 0};  // tiles are anchored at their lower-left corner
        c->faces.push_back(std::move(f));
    };
    face("@");
    for (char ch = 'A'; ch <= 'Z'; ++ch) face(std::string(1, ch));
    SetFaces(*c, false);
    return c;
}

bool compactTiles = false;

const std::shared_ptr<eng::SpriteCollection>& Dealt() {
    static const std::shared_ptr<eng::SpriteCollection> tiles = MakeTiles("dealt");
    return tiles;
}
const std::shared_ptr<eng::SpriteCollection>& Locked() {
    static const std::shared_ptr<eng::SpriteCollection> tiles = MakeTiles("locked");
    return tiles;
}

}  // namespace

eng::SpriteCollectionRef DealtTiles() {
    return Dealt();
}

eng::SpriteCollectionRef LockedTiles() {
    return Locked();
}

void UseCompactTiles(bool compact) {
    if (compact == compactTiles) return;
    compactTiles = compact;
    SetFaces(*Dealt(), compact);
    SetFaces(*Locked(), compact);
}

const PictureSet kBoardPictures{{}, PaintBoardPicture, BoardPictureNames};

}  // namespace content
