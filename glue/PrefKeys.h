// The keys of the plain preference store (eng::Prefs) that several folders share. Each is
// named here only; the text is what the preference file holds. The high-score tables'
// keys are highscores/ScoreTableKeys.h.s.
#pragma once

namespace pref_key {

// How many games were started: counted at start-up (glue/First.cpp) and on the menu's
// Play (screens/MenuScene.cpp); read by the page's probe.
inline constexpr char kRunCount[] = "RunCount";
// The music's and the effects' volumes, 0 to 100: written by glue/Gen.cpp when the options
// screen's sliders move (screens/OptionsScene.cpp); read by glue/Gen.cpp at start-up and by
// the options screen.
inline constexpr char kMusicVolume[] = "MUSVolume";
inline constexpr char kEffectsVolume[] = "SFXVolume";
// 1 once the player has set a volume, so start-up takes the two above instead of the
// defaults: written by the options screen, read by glue/Gen.cpp.
inline constexpr char kVolumeSet[] = "VolumeSet";
// Whether the device buzzes, 1 or 0: written by the options screen through
// glue/Vibration.cpp, read there.
inline constexpr char kVibration[] = "Vibration";

}  // namespace pref_key
