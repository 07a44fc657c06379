// Touch feedback: a short buzz when a word locks and a longer one for an orphan, where
// the device can vibrate and the player has not turned it off on the options screen.
#pragma once

#include "glue/PrefKeys.h"

struct Vibration {
    // The engine preference that holds the choice: 0 off; 1, or none yet, on.
    static constexpr const char* kKey = pref_key::kVibration;
    static constexpr int kWordMs = 40;
    static constexpr int kOrphanMs = 160;

    // The player's choice (on until turned off).
    static bool On();
    static void Set(bool on);
    // A buzz of that many ms when the choice is on (nothing where there is no motor).
    static void Buzz(int milliseconds);
};
