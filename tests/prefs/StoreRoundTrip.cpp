// Writes or checks both stores in a data folder, so that one build's files can be read
// by the other (the native and the browser build):
//     glyphery-store-round-trip write|check DIR ROUND
// The values depend on ROUND, so a check sees the last write, not an older one.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <variant>

#include "platform/device.h"
#include "platform/files.h"
#include "platform/prefs.h"
#include "prefs/VaultStore.h"

namespace {

constexpr char kSecret[] = "RoundTrip0Secret0Key1";  // 21 letters and digits

int Fail(const std::string& why) {
    std::fprintf(stderr, "store-round-trip: %s\n", why.c_str());
    return 1;
}

int Run(int argc, char** argv) {
    if (argc != 4) return Fail("usage: glyphery-store-round-trip write|check DIR ROUND");
    const std::string mode = argv[1];
    const int round = std::atoi(argv[3]);
    ::setenv("GLYPHERY_DEVICE_ID", "round-trip-device", 1);
    eng::Device::ResetForTesting();
    eng::Files::SetDataPath(argv[2]);
    VaultStore::SetSecretKey(kSecret);

    const int best = 100000 + round;
    const double ratio = 0.1 * round;
    const std::string name = "Zoë ★ " + std::to_string(round);
    if (mode == "write") {
        VaultStore::SetInt("Highest", best);
        (*VaultStore::data)["Ratio"] = ratio;
        if (!VaultStore::Save()) return Fail("cannot save the sealed store");
        eng::Prefs::SetInt("RunCount", round);
        eng::Prefs::SetString("0LScoreName", name);
        if (!eng::Prefs::Save()) return Fail("cannot save the preference store");
        return 0;
    }
    if (mode != "check") return Fail("unknown mode " + mode);
    if (VaultStore::GetInt("Highest", -1) != best)
        return Fail("Highest is " + std::to_string(VaultStore::GetInt("Highest", -1)));
    const auto& table = *VaultStore::data;
    const auto it = table.find("Ratio");
    if (it == table.end() || !std::holds_alternative<double>(it->second) ||
        std::get<double>(it->second) != ratio)
        return Fail("Ratio did not read back");
    if (eng::Prefs::GetInt("RunCount", -1) != round)
        return Fail("RunCount is " + std::to_string(eng::Prefs::GetInt("RunCount", -1)));
    if (eng::Prefs::GetString("0LScoreName") != name)
        return Fail("0LScoreName is \"" + eng::Prefs::GetString("0LScoreName") + "\"");
    std::printf("round %d read back\n", round);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "store-round-trip: %s\n", e.what());
        return 1;
    }
}
