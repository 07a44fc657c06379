// The device's unique identifier.
//
// App-specific: an HMAC-SHA-256 of the machine's id (/etc/machine-id) keyed with the
// app's name, written as lower-case hexadecimal, so the raw machine id never leaves the
// machine. Where the machine has no id, a random id is made once and kept in the data
// folder. $GLYPHERY_DEVICE_ID overrides both (tests).
#pragma once

#include <string>

namespace eng::Device {

const std::string& UniqueIdentifier();

// Forgets the cached identifier so that the next call derives it again.
void ResetForTesting();

}  // namespace eng::Device
