// Audio output: the master volume of everything the game plays.
#pragma once

namespace eng::AudioOut {

float masterVolume();
void SetMasterVolume(float volume);

}  // namespace eng::AudioOut
