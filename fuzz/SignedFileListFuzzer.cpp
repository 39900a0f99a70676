// The update file list and its signature as a build with an update key reads the server's two
// answers. The first byte says who signed: when it is odd, the rest of the input is the list and
// is signed with this target's own key, as the server's owner would sign it; otherwise the next
// 64 bytes are the signature as served and what follows is the list.
#include "fuzz/FuzzCheck.h"
#include "update/FileList.h"
#include "update/FileListSignature.h"

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

// One key for the whole run, from a fixed seed, so an input always means the same thing.
struct FuzzKey {
    FuzzKey() {
        unsigned char seed[32];
        for (unsigned i = 0; i < sizeof seed; ++i)
            seed[i] = static_cast<unsigned char>(i * 7 + 1);
        key = EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, seed, sizeof seed);
        VP_FUZZ_CHECK(key != nullptr);
        unsigned char* der = nullptr;
        int length = i2d_PUBKEY(key, &der);
        VP_FUZZ_CHECK(length > 0 && length < 64);
        unsigned char base64[128];
        int written = EVP_EncodeBlock(base64, der, length);
        OPENSSL_free(der);
        publicKey.assign(reinterpret_cast<const char*>(base64), static_cast<size_t>(written));
    }

    std::string sign(std::string_view message) const {
        EVP_MD_CTX* context = EVP_MD_CTX_new();
        unsigned char signature[64];
        size_t length = sizeof signature;
        bool ok = context != nullptr &&
                  EVP_DigestSignInit(context, nullptr, nullptr, nullptr, key) == 1 &&
                  EVP_DigestSign(context, signature, &length,
                                 reinterpret_cast<const unsigned char*>(message.data()),
                                 message.size()) == 1;
        EVP_MD_CTX_free(context);
        VP_FUZZ_CHECK(ok);
        return std::string(reinterpret_cast<const char*>(signature), length);
    }

    EVP_PKEY* key = nullptr;
    std::string publicKey;
};

std::string lowered(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
    return lower;
}

// What an installable name must never be, checked here in plain terms of its own.
bool namesAUsersFileOrEscapes(const std::string& file) {
    const std::string lower = lowered(file);
    for (const char* folder : {"gif/", "movies/", "temp/"})
        if (lower.rfind(folder, 0) == 0)
            return true;
    return lower == "gif" || lower == "movies" || lower == "temp" || lower == "vorplex.ini" ||
           file.empty() || file[0] == '/' || file.find('\\') != std::string::npos ||
           file.find('\0') != std::string::npos || lower.rfind("../", 0) == 0 ||
           lower.find("/../") != std::string::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const FuzzKey fuzzKey;
    if (size == 0)
        return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string_view body = rest;
    std::string signature;
    if (data[0] & 1) {
        signature = fuzzKey.sign(body);
    } else {
        const size_t cut = std::min(rest.size(), vp::kFileListSignatureBytes);
        signature.assign(rest.substr(0, cut));
        body = rest.substr(cut);
    }

    const vp::CheckedFileList checked = vp::ReadUpdateFileList(body, signature, fuzzKey.publicKey);
    const vp::CheckedFileList plain = vp::ReadUpdateFileList(body, "", "");
    // Only the owner's signature of exactly these bytes opens the list.
    const bool genuine = (data[0] & 1) != 0 || signature == fuzzKey.sign(body);
    VP_FUZZ_CHECK((checked.problem == vp::CheckedFileList::BadSignature) == !genuine);
    VP_FUZZ_CHECK(!plain.listSigned && plain.problem != vp::CheckedFileList::BadSignature);
    if (!genuine) {
        VP_FUZZ_CHECK(checked.files.empty() && checked.refused.empty());
        return 0;
    }
    VP_FUZZ_CHECK(checked.problem == plain.problem);
    VP_FUZZ_CHECK(checked.listSigned);

    // The signature adds the server's address to what may be installed, and nothing else.
    for (const auto& [file, md5] : plain.files) {
        VP_FUZZ_CHECK(!namesAUsersFileOrEscapes(file));
        std::string name = lowered(file);
        while (!name.empty() && (name.back() == '.' || name.back() == ' '))
            name.pop_back();
        VP_FUZZ_CHECK(name != "config.ini");
        auto it = checked.files.find(file);
        VP_FUZZ_CHECK(it != checked.files.end() && it->second == md5);
    }
    size_t needSignature = 0;
    for (const auto& [file, verdict] : plain.refused)
        if (verdict == vp::UpdatePathVerdict::NeedsSignature) {
            ++needSignature;
            VP_FUZZ_CHECK(checked.files.count(file) == 1);
        }
    VP_FUZZ_CHECK(checked.files.size() == plain.files.size() + needSignature);
    VP_FUZZ_CHECK(checked.refused.size() + needSignature == plain.refused.size());
    for (const auto& [file, verdict] : checked.refused)
        VP_FUZZ_CHECK(verdict != vp::UpdatePathVerdict::NeedsSignature &&
                      verdict != vp::UpdatePathVerdict::Installable);
    return 0;
}
