#include "glue/Vibration.h"

#include "platform/haptics.h"
#include "platform/prefs.h"

bool Vibration::On() {
    return eng::Prefs::GetInt(kKey, 1) != 0;
}

void Vibration::Set(bool on) {
    eng::Prefs::SetInt(kKey, on ? 1 : 0);
}

void Vibration::Buzz(int milliseconds) {
    if (On()) eng::Haptics::Vibrate(milliseconds);
}
