/*
 * Makes throwaway OpenSSL keys, signs messages with an Ed25519 one and writes public keys as a
 * single line of base64. Both kinds of key share the same creation and encoding helpers, so their
 * texts have the same form. A key that cannot be made, encoded or used throws.
 */
#include "tests/update/TestSigningKey.h"

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <stdexcept>
#include <vector>

namespace vp::testing {

namespace {

EVP_PKEY* newKey(const char* algorithm) {
    EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, algorithm);
    if (key == nullptr)
        throw std::runtime_error("cannot make a key");
    return key;
}

std::string publicKeyOf(EVP_PKEY* key) {
    // A null pointer makes i2d_PUBKEY allocate the buffer, which is released below with
    // OPENSSL_free.
    unsigned char* der = nullptr;
    int length = i2d_PUBKEY(key, &der);
    if (length <= 0)
        throw std::runtime_error("cannot write the public key");
    // Every started group of 3 bytes becomes 4 characters: 44 bytes give 60. The extra byte holds
    // the terminating zero, which `written` does not count.
    std::vector<unsigned char> base64(4 * ((static_cast<size_t>(length) + 2) / 3) + 1);
    int written = EVP_EncodeBlock(base64.data(), der, length);
    OPENSSL_free(der);
    return std::string(reinterpret_cast<const char*>(base64.data()), static_cast<size_t>(written));
}

} // namespace

TestSigningKey::TestSigningKey() : m_key(newKey("ED25519")) {}

TestSigningKey::~TestSigningKey() {
    EVP_PKEY_free(static_cast<EVP_PKEY*>(m_key));
}

std::string TestSigningKey::sign(std::string_view message) const {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    unsigned char signature[64];
    size_t length = sizeof signature;
    // Ed25519 does its own hashing, so no digest is named and the message is signed in one call.
    bool ok =
        context != nullptr &&
        EVP_DigestSignInit(context, nullptr, nullptr, nullptr, static_cast<EVP_PKEY*>(m_key)) ==
            1 &&
        EVP_DigestSign(context, signature, &length,
                       reinterpret_cast<const unsigned char*>(message.data()), message.size()) == 1;
    EVP_MD_CTX_free(context);
    if (!ok)
        throw std::runtime_error("cannot sign");
    return std::string(reinterpret_cast<const char*>(signature), length);
}

std::string TestSigningKey::publicKey() const {
    return publicKeyOf(static_cast<EVP_PKEY*>(m_key));
}

std::string OtherKindOfPublicKey() {
    EVP_PKEY* key = newKey("X25519");
    std::string text = publicKeyOf(key);
    EVP_PKEY_free(key);
    return text;
}

} // namespace vp::testing
