// The digests and the cipher come from OpenSSL's libcrypto through its EVP interface;
// nothing here implements a primitive of its own.
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <sys/random.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/crypto.h"
#include "platform/log.h"

namespace eng::Crypto {
namespace {

// Computes digests, an HMAC, AES-256-CBC, random bytes and a constant-time comparison through
// OpenSSL. Each cipher call owns a fresh context, released by this deleter on every return path.
// What calls do share is OpenSSL's per-thread error queue, so failure paths read or clear it to
// keep an old error out of a later message. Bad cipher text is returned to the caller as an error,
// while failures in the other operations log and abort. RandomBytes falls back to the kernel when
// OpenSSL's generator fails.
struct CipherCtxDeleter {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxDeleter>;

// OpenSSL lengths are ints; the store's payloads are tiny, but a caller handing more
// than INT_MAX bytes must not wrap around silently.
int CheckedLength(std::size_t size) {
    // Compared as size_t before the cast, since a converted value could already have turned
    // negative.
    if (size > static_cast<std::size_t>(INT_MAX)) {
        LogConsole::Error("crypto: buffer too large for the cipher");
        std::abort();
    }
    return static_cast<int>(size);
}

std::string LastOpenSslError() {
    // Takes the oldest queued error, usually the nearest to the cause. It has to be read before
    // the clear, which then discards the rest.
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0) return "unknown OpenSSL error";
    char text[256];
    // Cuts the text to the buffer and always terminates it, so returning it as a string is valid.
    ERR_error_string_n(code, text, sizeof text);
    return text;
}

template <std::size_t N>
std::array<std::uint8_t, N> Digest(const EVP_MD* md, std::span<const std::uint8_t> data) {
    std::array<std::uint8_t, N> out{};
    unsigned int length = 0;
    // EVP functions report success as 1, hence the test against 1 rather than for nonzero. The
    // length check catches an N that does not fit the algorithm.
    if (EVP_Digest(data.data(), data.size(), out.data(), &length, md, nullptr) != 1 ||
        length != N) {
        // A digest the default provider lacks is a broken installation, not bad input.
        LogConsole::Error("crypto: digest failed: " + LastOpenSslError());
        std::abort();
    }
    return out;
}

}  // namespace

std::array<std::uint8_t, 20> Sha1(std::span<const std::uint8_t> data) {
    // SHA-1 yields 20 bytes; any other template argument would make Digest abort.
    return Digest<20>(EVP_sha1(), data);
}

std::array<std::uint8_t, 16> Md5(std::span<const std::uint8_t> data) {
    return Digest<16>(EVP_md5(), data);
}

std::array<std::uint8_t, 32> HmacSha256(std::span<const std::uint8_t> key,
                                        std::span<const std::uint8_t> data) {
    std::array<std::uint8_t, 32> out{};
    unsigned int length = 0;
    // HMAC() dereferences the key even when its length is 0, so never hand it null.
    static constexpr std::uint8_t kEmpty = 0;
    const std::uint8_t* keyData = key.empty() ? &kEmpty : key.data();
    // Only the key length is an int in this interface and needs CheckedLength; the data length is
    // already a size_t. HMAC returns null on failure.
    if (HMAC(EVP_sha256(), keyData, CheckedLength(key.size()), data.data(), data.size(), out.data(),
             &length) == nullptr ||
        length != out.size()) {
        LogConsole::Error("crypto: HMAC-SHA-256 failed: " + LastOpenSslError());
        std::abort();
    }
    return out;
}

Bytes Aes256CbcEncrypt(std::span<const std::uint8_t, 32> key, std::span<const std::uint8_t, 16> iv,
                       std::span<const std::uint8_t> plain) {
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    Bytes out(plain.size() + 16);
    int written = 0;
    int finalWritten = 0;
    // Padding is PKCS#7, the EVP default for block ciphers.
    if (!ctx ||
        EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, key.data(), iv.data()) != 1 ||
        EVP_EncryptUpdate(ctx.get(), out.data(), &written, plain.data(),
                          CheckedLength(plain.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), out.data() + written, &finalWritten) != 1) {
        LogConsole::Error("crypto: AES-256-CBC encryption failed: " + LastOpenSslError());
        std::abort();
    }
    out.resize(static_cast<std::size_t>(written) + static_cast<std::size_t>(finalWritten));
    return out;
}

std::optional<Bytes> Aes256CbcDecrypt(std::span<const std::uint8_t, 32> key,
                                      std::span<const std::uint8_t, 16> iv,
                                      std::span<const std::uint8_t> cipher, std::string* error) {
    auto fail = [error](std::string why) -> std::optional<Bytes> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    if (cipher.empty() || cipher.size() % 16 != 0) {
        return fail("the cipher text length (" + std::to_string(cipher.size()) +
                    " bytes) is not a positive multiple of 16");
    }
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    if (!ctx) return fail("cannot allocate a cipher context");
    Bytes out(cipher.size() + 16);
    int written = 0;
    int finalWritten = 0;
    if (EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, key.data(), iv.data()) != 1 ||
        EVP_DecryptUpdate(ctx.get(), out.data(), &written, cipher.data(),
                          CheckedLength(cipher.size())) != 1) {
        return fail("decryption failed: " + LastOpenSslError());
    }
    if (EVP_DecryptFinal_ex(ctx.get(), out.data() + written, &finalWritten) != 1) {
        ERR_clear_error();
        return fail("bad padding: wrong key or damaged data");
    }
    out.resize(static_cast<std::size_t>(written) + static_cast<std::size_t>(finalWritten));
    return out;
}

void RandomBytes(std::span<std::uint8_t> out) {
    if (out.empty()) return;
    // The usual path: on success the whole span is filled and the kernel is not asked.
    if (RAND_bytes(out.data(), CheckedLength(out.size())) == 1) return;
    ERR_clear_error();
    // OpenSSL's generator could not seed itself; ask the kernel directly.
    std::size_t done = 0;
    while (done < out.size()) {
        // The kernel may hand out fewer bytes than requested, so each pass asks for the remainder:
        // if 600 are wanted and 256 arrive, the next call asks for 344.
        const ssize_t got = getrandom(out.data() + done, out.size() - done, 0);
        if (got < 0) {
            // A signal interrupted the call before it delivered anything; done is unchanged, so
            // the same request is repeated.
            if (errno == EINTR) continue;
            LogConsole::Error("crypto: no random source available");
            std::abort();
        }
        done += static_cast<std::size_t>(got);
    }
}

std::string Base64Url(std::span<const std::uint8_t> data) {
    std::string out(4 * ((data.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), data.data(),
                                  CheckedLength(data.size()));
    out.resize(static_cast<std::size_t>(n));
    while (!out.empty() && out.back() == '=') out.pop_back();
    for (char& c : out) c = c == '+' ? '-' : c == '/' ? '_' : c;
    return out;
}

std::optional<Bytes> FromBase64Url(std::string_view text) {
    if (text.size() % 4 == 1) return std::nullopt;
    std::string standard(text);
    for (char& c : standard) {
        const bool plain =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (c == '-')
            c = '+';
        else if (c == '_')
            c = '/';
        else if (!plain)
            return std::nullopt;
    }
    const std::size_t pad = (4 - standard.size() % 4) % 4;
    standard.append(pad, '=');
    Bytes out(standard.size() / 4 * 3);
    const int n =
        EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(standard.data()),
                        CheckedLength(standard.size()));
    if (n < 0) return std::nullopt;
    out.resize(static_cast<std::size_t>(n) - pad);
    return out;
}

bool ConstantTimeEquals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // Two empty views are equal, and their data pointers, which may be null, are not passed on.
    if (a.empty()) return true;
    // CRYPTO_memcmp reads every byte whatever it finds, and it tells only equal from unequal, not
    // which comes first.
    return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace eng::Crypto
