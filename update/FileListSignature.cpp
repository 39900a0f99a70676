#include "update/FileListSignature.h"

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>
#include <string>

namespace vp {

namespace {

struct PkeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct MdContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using PkeyPointer = std::unique_ptr<EVP_PKEY, PkeyFree>;

// The key's base64 text decoded and read as a SubjectPublicKeyInfo; null unless it is Ed25519.
PkeyPointer readPublicKey(std::string_view text) {
    std::string base64;
    for (char c : text)
        if (c != ' ' && c != '\n' && c != '\r' && c != '\t')
            base64 += c;
    // An Ed25519 SubjectPublicKeyInfo is 44 bytes, 60 characters of base64; anything much
    // longer is no such key and is not decoded at all.
    if (base64.empty() || base64.size() % 4 != 0 || base64.size() > 256)
        return nullptr;
    unsigned char der[256];
    int decoded = EVP_DecodeBlock(der, reinterpret_cast<const unsigned char*>(base64.data()),
                                  static_cast<int>(base64.size()));
    if (decoded < 0)
        return nullptr;
    // EVP_DecodeBlock counts the padding as zero bytes.
    size_t length = static_cast<size_t>(decoded);
    for (size_t i = base64.size(); i > 0 && base64[i - 1] == '=' && length > 0; --i)
        --length;
    const unsigned char* cursor = der;
    PkeyPointer key(d2i_PUBKEY(nullptr, &cursor, static_cast<long>(length)));
    if (key == nullptr || cursor != der + length || EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519)
        return nullptr;
    return key;
}

} // namespace

bool IsUpdatePublicKey(std::string_view publicKey) noexcept {
    try {
        return readPublicKey(publicKey) != nullptr;
    } catch (...) {
        return false;
    }
}

bool VerifyFileListSignature(std::string_view body, std::string_view signature,
                             std::string_view publicKey) noexcept {
    try {
        if (signature.size() != kFileListSignatureBytes)
            return false;
        PkeyPointer key = readPublicKey(publicKey);
        if (key == nullptr)
            return false;
        std::unique_ptr<EVP_MD_CTX, MdContextFree> context(EVP_MD_CTX_new());
        // Ed25519 signs the message itself, so there is no digest to name and no streaming.
        return context != nullptr &&
               EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) == 1 &&
               EVP_DigestVerify(
                   context.get(), reinterpret_cast<const unsigned char*>(signature.data()),
                   signature.size(), reinterpret_cast<const unsigned char*>(body.data()),
                   body.size()) == 1;
    } catch (...) {
        return false;
    }
}

} // namespace vp
