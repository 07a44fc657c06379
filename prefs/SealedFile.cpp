#include "prefs/SealedFile.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "glyphery/build_config.h"
#include "platform/crypto.h"
#include "platform/device.h"
#include "platform/files.h"

namespace SealedFile {
namespace {

constexpr std::size_t kIv = 16;
constexpr std::size_t kMac = 32;

struct Keys {
    std::array<std::uint8_t, 32> cipher{};
    std::array<std::uint8_t, 32> mac{};
};

// One key for each use, both from the same secret text.
Keys DeviceKeys() {
    std::string secret = glyphery::build::kVaultSecret;
    secret += eng::Device::UniqueIdentifier();
    secret += glyphery::build::kVaultSuffix;
    const auto bytes = eng::Crypto::AsBytes(secret);
    Keys k;
    k.cipher = eng::Crypto::HmacSha256(bytes, eng::Crypto::AsBytes("sealed file cipher"));
    k.mac = eng::Crypto::HmacSha256(bytes, eng::Crypto::AsBytes("sealed file mac"));
    return k;
}

std::string Plain(std::string_view kind, std::string_view text) {
    std::string plain(kind);
    plain += '\n';
    plain += text;
    return plain;
}

}  // namespace

bool Write(const std::string& path, std::string_view kind, std::string_view text,
           std::string* error) {
    const Keys keys = DeviceKeys();
    std::array<std::uint8_t, kIv> iv{};
    eng::Crypto::RandomBytes(iv);
    const std::string plain = Plain(kind, text);
    const eng::Crypto::Bytes cipher =
        eng::Crypto::Aes256CbcEncrypt(keys.cipher, iv, eng::Crypto::AsBytes(plain));
    std::vector<std::uint8_t> file(iv.begin(), iv.end());
    file.insert(file.end(), cipher.begin(), cipher.end());
    const auto mac = eng::Crypto::HmacSha256(keys.mac, file);
    file.insert(file.end(), mac.begin(), mac.end());
    return eng::Files::WriteAll(path, file, error);
}

ReadResult Read(const std::string& path, std::string_view kind, std::string& text,
                std::string* why) {
    const auto refuse = [&](std::string reason) {
        if (why) *why = std::move(reason);
        return ReadResult::kRefused;
    };
    if (!eng::Files::Exists(path)) return ReadResult::kMissing;
    std::string error;
    const auto file = eng::Files::ReadAll(path, &error);
    if (!file) return refuse(error);
    if (file->size() < kIv + 16 + kMac || (file->size() - kIv - kMac) % 16 != 0)
        return refuse("it is not a sealed file");
    const Keys keys = DeviceKeys();
    const std::span<const std::uint8_t> all(*file);
    const auto body = all.first(all.size() - kMac);
    const auto mac = eng::Crypto::HmacSha256(keys.mac, body);
    const auto given = all.last(kMac);
    const std::string_view macText(reinterpret_cast<const char*>(mac.data()), mac.size());
    const std::string_view givenText(reinterpret_cast<const char*>(given.data()), given.size());
    if (!eng::Crypto::ConstantTimeEquals(macText, givenText))
        return refuse("its seal does not match (damaged, edited, or from another device)");
    const std::span<const std::uint8_t, kIv> iv(body.data(), kIv);
    auto plain = eng::Crypto::Aes256CbcDecrypt(keys.cipher, iv, body.subspan(kIv), &error);
    if (!plain) return refuse(error);
    const std::string_view p(reinterpret_cast<const char*>(plain->data()), plain->size());
    if (p.size() < kind.size() + 1 || p.substr(0, kind.size()) != kind || p[kind.size()] != '\n')
        return refuse("it holds another kind of data");
    text.assign(p.substr(kind.size() + 1));
    return ReadResult::kRead;
}

}  // namespace SealedFile
