// The signature of the update file list. The server keeps it beside the list as
// "filelist.json.sig": the 64 raw bytes of an Ed25519 signature over the list's bytes exactly as
// served (what `openssl pkeyutl -sign -rawin` writes), so the list itself keeps its format. The
// public key is the base64 text of its SubjectPublicKeyInfo, the one line between the header and
// the footer that `openssl pkey -pubout` prints. Pure functions, any thread.
#pragma once

#include <cstddef>
#include <string_view>

namespace vp {

inline constexpr char kFileListSignatureName[] = "filelist.json.sig";
inline constexpr size_t kFileListSignatureBytes = 64;

// True only when publicKey is a well-formed Ed25519 key and signature is a valid signature of
// body made with its private key. Any bytes may be passed; nothing throws.
bool VerifyFileListSignature(std::string_view body, std::string_view signature,
                             std::string_view publicKey) noexcept;

// True when publicKey reads as an Ed25519 public key (blanks and line breaks are ignored).
bool IsUpdatePublicKey(std::string_view publicKey) noexcept;

// The key this build was made with (the CMake cache entry VP_UPDATE_PUBLIC_KEY); the empty text
// when the build names none, and the file list is then used unsigned.
std::string_view BuiltInUpdatePublicKey() noexcept;

} // namespace vp
