// The game scene's pictures: the letter tiles and bonus squares of the board
// (BoardArt.cpp), and the buttons, counters and effects around it (GameArt.cpp).
#pragma once

#include "content/kit/ArtKit.h"
#include "platform/sprites.h"

namespace content {

// Letter tiles: faces "A" to "Z" and "@" (the blank face a dealt tile shows before its
// reveal). Dealt tiles and locked tiles have collections of their own look.
eng::SpriteCollectionRef DealtTiles();
eng::SpriteCollectionRef LockedTiles();
// Both collections' faces for tiles drawn small (a phone's cells): the value large enough
// to read under a smaller letter ("dealt-compact-A", ...); false is the classic face.
void UseCompactTiles(bool compact);

// "dealt-A" to "dealt-Z" and "dealt-@", the same for "locked-", each also compact
// ("dealt-compact-A"), and the bonus squares
// ("bonus-X2", ...) with their labels ("label-MultiplierX2", ...).
extern const kit::PictureSet kBoardPictures;
// "panel", "button-ok", "spark", "button-pause", "button-resume", the scroll indicator,
// the pause's "overlay", the hearts, "explosion" and "gameover".
extern const kit::PictureSet kGamePictures;

}  // namespace content
