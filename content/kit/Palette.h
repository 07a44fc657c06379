// The game's one palette: every generated picture and the scene's plain colours take
// their colours from here, so the board, the panels and the menu read as one game.
#pragma once

#include <cstdint>

#include "platform/math.h"

namespace content::palette {

// 0xRRGGBB to a colour, opaque unless told otherwise.
constexpr eng::Color Hex(std::uint32_t rgb, float a = 1) {
    return {static_cast<float>((rgb >> 16) & 0xFF) / 255.0f,
            static_cast<float>((rgb >> 8) & 0xFF) / 255.0f, static_cast<float>(rgb & 0xFF) / 255.0f,
            a};
}

// The night sky behind the board and the menu.
constexpr eng::Color kNight = Hex(0x222B52);
constexpr eng::Color kNightDeep = Hex(0x161B3A);
constexpr eng::Color kNightHigh = Hex(0x3A3F8F);
constexpr eng::Color kGridLine = Hex(0x4A5590);
constexpr eng::Color kGold = Hex(0xFFC83D);
constexpr eng::Color kGoldDeep = Hex(0xE8912A);
constexpr eng::Color kCream = Hex(0xFFF6E3);
constexpr eng::Color kWhite = Hex(0xFFFFFF);

// Ink: letters and icons on light faces.
constexpr eng::Color kInk = Hex(0x2A2250);
constexpr eng::Color kInkSoft = Hex(0x6A5C8F);

// Dealt tiles: warm cream faces on an amber rim.
constexpr eng::Color kDealtFaceTop = Hex(0xFFFDF6);
constexpr eng::Color kDealtFaceBottom = Hex(0xFFEFC9);
constexpr eng::Color kDealtRim = Hex(0xF2A23A);
constexpr eng::Color kDealtRimDeep = Hex(0xC46E1E);

// Locked tiles: cool ice faces on a slate-blue rim.
constexpr eng::Color kLockedFaceTop = Hex(0xF4F8FF);
constexpr eng::Color kLockedFaceBottom = Hex(0xD9E6FA);
constexpr eng::Color kLockedRim = Hex(0x7F97D1);
constexpr eng::Color kLockedRimDeep = Hex(0x4E63A3);

// Candy colours for buttons, bonus squares and the title's tiles.
constexpr eng::Color kGreen = Hex(0x44CC6E);
constexpr eng::Color kGreenDeep = Hex(0x23914A);
constexpr eng::Color kSky = Hex(0x4CB8F5);
constexpr eng::Color kSkyDeep = Hex(0x2279C4);
constexpr eng::Color kPink = Hex(0xF0619E);
constexpr eng::Color kPinkDeep = Hex(0xB9336F);
constexpr eng::Color kRed = Hex(0xF2514A);
constexpr eng::Color kRedDeep = Hex(0xB32B35);
constexpr eng::Color kPurple = Hex(0x9A6BF0);
constexpr eng::Color kPurpleDeep = Hex(0x6240B8);
constexpr eng::Color kOrange = Hex(0xFF9A3C);
constexpr eng::Color kOrangeDeep = Hex(0xD0641C);
constexpr eng::Color kTeal = Hex(0x2FC7B5);
constexpr eng::Color kTealDeep = Hex(0x17897F);

// Panels: deep glassy indigo under white captions.
constexpr eng::Color kPanelTop = Hex(0x4A46A8);
constexpr eng::Color kPanelBottom = Hex(0x2D2A78);
constexpr eng::Color kPanelEdge = Hex(0x8F8CFF);

}  // namespace content::palette
