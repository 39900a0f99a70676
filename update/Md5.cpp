#include "update/Md5.h"

#include <openssl/evp.h>

#include <cstdio>
#include <memory>

namespace vp {

namespace {

struct DigestContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using DigestContext = std::unique_ptr<EVP_MD_CTX, DigestContextFree>;

std::string hexOf(const unsigned char* digest, unsigned size) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (unsigned i = 0; i < size; ++i) {
        text += kDigits[digest[i] >> 4];
        text += kDigits[digest[i] & 15];
    }
    return text;
}

} // namespace

std::string Md5Hex(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned size = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_md5(), nullptr) != 1)
        return {};
    return hexOf(digest, size);
}

std::string FileMd5(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return {};
    DigestContext context(EVP_MD_CTX_new());
    bool ok = context && EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) == 1;
    size_t total = 0;
    unsigned char buffer[65536];
    while (ok) {
        size_t got = std::fread(buffer, 1, sizeof buffer, file);
        if (got == 0)
            break;
        total += got;
        ok = EVP_DigestUpdate(context.get(), buffer, got) == 1;
    }
    ok = ok && std::ferror(file) == 0;
    std::fclose(file);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned size = 0;
    if (!ok || total == 0 || EVP_DigestFinal_ex(context.get(), digest, &size) != 1)
        return {};
    return hexOf(digest, size);
}

} // namespace vp
