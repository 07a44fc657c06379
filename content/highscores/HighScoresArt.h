// The high-score screen's pictures, meshes and sounds, made on first use.
#pragma once

#include <string_view>

#include "content/kit/ArtKit.h"
#include "platform/audio.h"
#include "platform/material.h"
#include "platform/renderer.h"
#include "platform/sprites.h"

namespace content {

// The table's atlas: the row backgrounds "ScoreBox", "HighlightHighest" and
// "HighlightPleaseWait", the frame "Panel", and the buttons ("ButtonMenu", "ButtonNext",
// "ButtonLocal", "ButtonGlobal", "ButtonPlatform"). The boxes are drawn in nine slices.
eng::SpriteCollectionRef HighScoresAtlas();

// A key of the on-screen keyboard: a cap w wide, d deep and h high whose top is a little
// smaller than its foot; the origin at the middle of its foot, the top facing +y.
eng::MeshRef KeyCapMesh(float w, float h, float d);
// A closed box about its centre.
eng::MeshRef BoxMesh(float w, float h, float d);
// A unit sphere with texture coordinates around its y axis.
eng::MeshRef SphereMesh(int segments, int rings);
// The globe's oceans and lands.
eng::TextureRef GlobeTexture();
// A plain material whose colour the renderer lights.
eng::MaterialRef ColourMaterial(std::string_view name, eng::Color colour);

// The bars under the table's buttons: "button-Replay", "button-Scores", "button-Menu".
extern const kit::PictureSet kHighScoresPictures;

// "keyclick", "keyboardon", "keyboardoff", "pressedmenu"; silence for another name.
eng::AudioClipRef HighScoresSound(std::string_view name);

}  // namespace content
