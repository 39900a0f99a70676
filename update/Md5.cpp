/*
 * Hashes bytes in memory, or a file read in 64 KiB pieces, with OpenSSL's EVP interface. FileMd5
 * only opens and closes the file and leaves the reading to DescriptorMd5; both routes end in
 * hexOf, so equal content gives equal text. A failure at any step comes back as the empty text,
 * which no real digest equals.
 */
#include "update/Md5.h"

#include <openssl/evp.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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
        // High half first, so the byte 0x0a gives "0a" and each byte takes two digits.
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
    // Non-blocking, so that opening a FIFO without a writer returns at once.
    int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (file < 0)
        return {};
    std::string digest = DescriptorMd5(file);
    ::close(file);
    return digest;
}

std::string DescriptorMd5(int file) {
    struct stat info {};
    // Asked of the open descriptor, not of a path, so the file tested is the very one read below.
    if (::fstat(file, &info) != 0 || !S_ISREG(info.st_mode))
        return {};
    DigestContext context(EVP_MD_CTX_new());
    bool ok = context && EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) == 1;
    unsigned char buffer[65536];
    while (ok) {
        ssize_t got = ::read(file, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            // 0 is the end of the file; a negative result is a read error, and the digest of a
            // part must not be returned.
            ok = got == 0;
            break;
        }
        ok = EVP_DigestUpdate(context.get(), buffer, static_cast<size_t>(got)) == 1;
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned size = 0;
    if (!ok || EVP_DigestFinal_ex(context.get(), digest, &size) != 1)
        return {};
    return hexOf(digest, size);
}

} // namespace vp
