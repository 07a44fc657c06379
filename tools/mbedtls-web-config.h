/* Mbed TLS's build settings for the browser build: only what platform/mbedtls uses
 * (SHA-1, MD5 and HMAC-SHA-256 through the message-digest layer, AES-256 in CBC mode
 * with PKCS#7 padding through the cipher layer, Base64). Each module left out here is
 * code and tables the page does not download; the cipher and digest layers' tables
 * name every module that is on, so an unused one would be linked in all the same.
 * tools/build-mbedtls-web.sh puts this file in place of the library's own config.h,
 * for the library and for the code that includes its headers alike. */
#ifndef MBEDTLS_CONFIG_H
#define MBEDTLS_CONFIG_H

#define MBEDTLS_CIPHER_C
#define MBEDTLS_CIPHER_MODE_CBC
#define MBEDTLS_CIPHER_PADDING_PKCS7
#define MBEDTLS_AES_C

#define MBEDTLS_MD_C
#define MBEDTLS_MD5_C
#define MBEDTLS_SHA1_C
#define MBEDTLS_SHA256_C

#define MBEDTLS_BASE64_C

#include "mbedtls/check_config.h"

#endif /* MBEDTLS_CONFIG_H */
