#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/crypto.h"

namespace {

using eng::Crypto::AsBytes;
using eng::Crypto::Hex;
using Bytes = std::vector<std::uint8_t>;

Bytes FromHex(const std::string& hex) {
    Bytes out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        out.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return out;
}

TEST(Crypto, DigestsMatchPublishedVectors) {
    EXPECT_EQ(Hex(eng::Crypto::Sha1(AsBytes("abc"))), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(Hex(eng::Crypto::Sha1(AsBytes(""))), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ(Hex(eng::Crypto::Md5(AsBytes("abc"))), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(
        Hex(eng::Crypto::HmacSha256(AsBytes("Jefe"), AsBytes("what do ya want for nothing?"))),
        "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
    EXPECT_EQ(Hex(eng::Crypto::HmacSha256(AsBytes(""), AsBytes(""))),
              "b613679a0814d9ec772f95d778c35fc5ff1697c493715653c6c712144292c5ad");
}

TEST(Crypto, HexIsLowerCaseTwoDigitsAByte) {
    EXPECT_EQ(Hex(Bytes{}), "");
    EXPECT_EQ(Hex(Bytes{0x00, 0x0F, 0xA0, 0xFF}), "000fa0ff");
}

TEST(Crypto, AesCbcMatchesTheNistVectorAndPadsWithPkcs7) {
    const Bytes key = FromHex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
    const Bytes iv = FromHex("000102030405060708090a0b0c0d0e0f");
    const Bytes plain = FromHex("6bc1bee22e409f96e93d7e117393172a");
    const std::span<const std::uint8_t, 32> k(key.data(), 32);
    const std::span<const std::uint8_t, 16> v(iv.data(), 16);

    const Bytes cipher = eng::Crypto::Aes256CbcEncrypt(k, v, plain);
    ASSERT_EQ(cipher.size(), 32u);  // a full block of padding follows a whole block
    EXPECT_EQ(Hex(std::span(cipher).first(16)), "f58c4c04d6e5f1ba779eabfb5f7bfbd6");
    EXPECT_EQ(eng::Crypto::Aes256CbcDecrypt(k, v, cipher), plain);

    for (std::size_t length : {0u, 1u, 15u, 17u}) {
        const Bytes text(length, 'x');
        const Bytes sealed = eng::Crypto::Aes256CbcEncrypt(k, v, text);
        EXPECT_EQ(sealed.size(), (length / 16 + 1) * 16);
        EXPECT_EQ(eng::Crypto::Aes256CbcDecrypt(k, v, sealed), text);
    }
}

TEST(Crypto, DecryptFailsWithADescription) {
    const Bytes key(32, 7), other(32, 8), iv(16, 1);
    const std::span<const std::uint8_t, 32> k(key.data(), 32), o(other.data(), 32);
    const std::span<const std::uint8_t, 16> v(iv.data(), 16);
    const Bytes sealed = eng::Crypto::Aes256CbcEncrypt(k, v, AsBytes("{\"Highest\":1}"));
    const std::pair<Bytes, const char*> cases[] = {
        {Bytes{}, "multiple of 16"},
        {Bytes(15, 0), "multiple of 16"},
        {Bytes(sealed.begin(), sealed.end() - 1), "multiple of 16"},
    };
    for (const auto& [cipher, why] : cases) {
        std::string error;
        EXPECT_FALSE(eng::Crypto::Aes256CbcDecrypt(k, v, cipher, &error));
        EXPECT_NE(error.find(why), std::string::npos) << error;
    }
    std::string error;
    EXPECT_FALSE(eng::Crypto::Aes256CbcDecrypt(o, v, sealed, &error));
    EXPECT_NE(error.find("padding"), std::string::npos) << error;
}

TEST(Crypto, RandomBytesAndConstantTimeEquals) {
    Bytes a(32), b(32);
    eng::Crypto::RandomBytes(a);
    eng::Crypto::RandomBytes(b);
    EXPECT_NE(a, b);
    eng::Crypto::RandomBytes(std::span<std::uint8_t>{});

    EXPECT_TRUE(eng::Crypto::ConstantTimeEquals("", ""));
    EXPECT_TRUE(eng::Crypto::ConstantTimeEquals("abc", "abc"));
    EXPECT_FALSE(eng::Crypto::ConstantTimeEquals("abc", "abd"));
    EXPECT_FALSE(eng::Crypto::ConstantTimeEquals("abc", "ab"));
}

}  // namespace
