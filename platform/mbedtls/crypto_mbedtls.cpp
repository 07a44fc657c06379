// The browser build's digests and cipher come from Mbed TLS's crypto library, built
// from Debian's source package; nothing here implements a primitive of its own.
#include <mbedtls/base64.h>
#include <mbedtls/cipher.h>
#include <mbedtls/md.h>
// The one header of the library without its own C++ guard.
extern "C" {
#include <mbedtls/constant_time.h>
}
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/crypto.h"
#include "platform/log.h"

namespace eng::Crypto {
namespace {

// Computes digests, an HMAC, AES-256-CBC, random bytes and a constant-time comparison on top of
// Mbed TLS and getentropy. The two plain digests share one template, and both cipher directions
// pass through Setup with a Cipher that lives for a single call, so no state is kept between
// calls. Decryption reports failure to its caller, since its input may be damaged; a failure in
// the digests, encryption or the random source logs an error and aborts. The OpenSSL file defines
// the same functions, so a program links one or the other.
template <std::size_t N>
std::array<std::uint8_t, N> Digest(mbedtls_md_type_t type, std::span<const std::uint8_t> data) {
    std::array<std::uint8_t, N> out{};
    const mbedtls_md_info_t* md = mbedtls_md_info_from_type(type);
    // The size is checked before hashing because mbedtls_md writes the digest's full length, which
    // would overrun out if N were smaller.
    if (!md || mbedtls_md_get_size(md) != N ||
        mbedtls_md(md, data.data(), data.size(), out.data()) != 0) {
        // A digest missing from the library's configuration is a broken build.
        LogConsole::Error("crypto: digest failed");
        std::abort();
    }
    return out;
}

// Ties the library context to a scope. Init runs first so that the free is valid even when Setup
// stops halfway, and copying is deleted because two copies would free the same inner buffers.
struct Cipher {
    mbedtls_cipher_context_t ctx;
    Cipher() { mbedtls_cipher_init(&ctx); }
    ~Cipher() { mbedtls_cipher_free(&ctx); }
    Cipher(const Cipher&) = delete;
    Cipher& operator=(const Cipher&) = delete;
};

// Sets up AES-256-CBC with PKCS#7 padding; 0 or the library's error code.
int Setup(Cipher& c, std::span<const std::uint8_t, 32> key, std::span<const std::uint8_t, 16> iv,
          mbedtls_operation_t op) {
    const mbedtls_cipher_info_t* info = mbedtls_cipher_info_from_type(MBEDTLS_CIPHER_AES_256_CBC);
    // Not a library code, just a nonzero value that callers treat as failure.
    if (!info) return -1;
    // Must come first: it binds the context to the algorithm, which the key, padding and IV calls
    // depend on.
    if (int rc = mbedtls_cipher_setup(&c.ctx, info)) return rc;
    // The length is in bits, 256 for the 32-byte key. The operation is fixed here as AES uses a
    // different key schedule for each direction.
    if (int rc = mbedtls_cipher_setkey(&c.ctx, key.data(), 256, op)) return rc;
    if (int rc = mbedtls_cipher_set_padding_mode(&c.ctx, MBEDTLS_PADDING_PKCS7)) return rc;
    return mbedtls_cipher_set_iv(&c.ctx, iv.data(), iv.size());
}

}  // namespace

std::array<std::uint8_t, 20> Sha1(std::span<const std::uint8_t> data) {
    // The template argument must match the algorithm's digest size, or Digest aborts.
    return Digest<20>(MBEDTLS_MD_SHA1, data);
}

std::array<std::uint8_t, 16> Md5(std::span<const std::uint8_t> data) {
    return Digest<16>(MBEDTLS_MD_MD5, data);
}

std::array<std::uint8_t, 32> HmacSha256(std::span<const std::uint8_t> key,
                                        std::span<const std::uint8_t> data) {
    std::array<std::uint8_t, 32> out{};
    // An empty span may hold a null pointer, so an empty key is passed as the address of this byte
    // with length 0; the byte itself never enters the HMAC.
    static constexpr std::uint8_t kEmpty = 0;
    const mbedtls_md_info_t* md = mbedtls_md_info_from_type(MBEDTLS_MD_SHA256);
    if (!md || mbedtls_md_hmac(md, key.empty() ? &kEmpty : key.data(), key.size(), data.data(),
                               data.size(), out.data()) != 0) {
        LogConsole::Error("crypto: HMAC-SHA-256 failed");
        std::abort();
    }
    return out;
}

Bytes Aes256CbcEncrypt(std::span<const std::uint8_t, 32> key, std::span<const std::uint8_t, 16> iv,
                       std::span<const std::uint8_t> plain) {
    Cipher c;
    // PKCS#7 adds 1 to 16 bytes, so 16 spare bytes always suffice: 5 bytes become 16, and 16 bytes
    // become 32.
    Bytes out(plain.size() + 16);
    std::size_t written = 0;
    std::size_t finalWritten = 0;
    if (Setup(c, key, iv, MBEDTLS_ENCRYPT) != 0 ||
        mbedtls_cipher_update(&c.ctx, plain.data(), plain.size(), out.data(), &written) != 0 ||
        mbedtls_cipher_finish(&c.ctx, out.data() + written, &finalWritten) != 0) {
        LogConsole::Error("crypto: AES-256-CBC encryption failed");
        std::abort();
    }
    // Drops the unused tail. For 20 plain bytes the buffer is 36 long, update writes 16 and finish
    // another 16, leaving 32.
    out.resize(written + finalWritten);
    return out;
}

std::optional<Bytes> Aes256CbcDecrypt(std::span<const std::uint8_t, 32> key,
                                      std::span<const std::uint8_t, 16> iv,
                                      std::span<const std::uint8_t> cipher, std::string* error) {
    // The error text is optional; a null pointer just skips it.
    auto fail = [error](std::string why) -> std::optional<Bytes> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    // Padding makes even an empty message one whole block, so valid cipher text is never empty or
    // a partial block.
    if (cipher.empty() || cipher.size() % 16 != 0) {
        return fail("the cipher text length (" + std::to_string(cipher.size()) +
                    " bytes) is not a positive multiple of 16");
    }
    Cipher c;
    // The update call asks for room for the input plus one block, although the plain text ends up
    // shorter than the cipher text.
    Bytes out(cipher.size() + 16);
    std::size_t written = 0;
    std::size_t finalWritten = 0;
    if (int rc = Setup(c, key, iv, MBEDTLS_DECRYPT);
        rc != 0 ||
        mbedtls_cipher_update(&c.ctx, cipher.data(), cipher.size(), out.data(), &written) != 0) {
        return fail("decryption failed: Mbed TLS error " + std::to_string(rc));
    }
    // Padding is checked only here, on the last block. A wrong key can by chance leave valid
    // padding, so a result does not prove that the key matched.
    if (mbedtls_cipher_finish(&c.ctx, out.data() + written, &finalWritten) != 0)
        return fail("bad padding: wrong key or damaged data");
    out.resize(written + finalWritten);
    return out;
}

void RandomBytes(std::span<std::uint8_t> out) {
    // getentropy hands out at most 256 bytes a call; in the browser it is the page's
    // crypto.getRandomValues.
    for (std::size_t done = 0; done < out.size();) {
        // A request for 600 bytes is filled as 256, 256 and 88; an empty span makes no call.
        const std::size_t n = std::min<std::size_t>(256, out.size() - done);
        if (getentropy(out.data() + done, n) != 0) {
            LogConsole::Error("crypto: no random source available");
            // Stopping is deliberate: the caller gets no status and would otherwise go on with
            // bytes that are not random.
            std::abort();
        }
        done += n;
    }
}

std::string Base64Url(std::span<const std::uint8_t> data) {
    std::string out(4 * ((data.size() + 2) / 3) + 1, '\0');
    std::size_t n = 0;
    mbedtls_base64_encode(reinterpret_cast<unsigned char*>(out.data()), out.size(), &n, data.data(),
                          data.size());
    out.resize(n);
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
    standard.append((4 - standard.size() % 4) % 4, '=');
    Bytes out(standard.size() / 4 * 3);
    std::size_t n = 0;
    if (mbedtls_base64_decode(out.data(), out.size(), &n,
                              reinterpret_cast<const unsigned char*>(standard.data()),
                              standard.size()) != 0)
        return std::nullopt;
    out.resize(n);
    return out;
}

bool ConstantTimeEquals(std::string_view a, std::string_view b) {
    // Differing lengths return at once; only the contents are compared in a time that does not
    // depend on where they differ.
    if (a.size() != b.size()) return false;
    if (a.empty()) return true;
    return mbedtls_ct_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace eng::Crypto
