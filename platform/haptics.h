// The device's vibration motor, where it has one (a phone's browser).
#pragma once

namespace eng::Haptics {

// Whether vibrations can be felt here: the options offer to turn them off only then.
bool available();
// One vibration of that many milliseconds; nothing where there is no motor.
void Vibrate(int milliseconds);

}  // namespace eng::Haptics
