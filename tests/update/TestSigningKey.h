// An Ed25519 key pair made for one test, signing as the update server's owner does with
// `openssl pkeyutl -sign -rawin`, and its public key in the form the build takes.
#pragma once

#include <string>
#include <string_view>

namespace vp::testing {

class TestSigningKey {
public:
    TestSigningKey(); // a fresh random key
    ~TestSigningKey();
    TestSigningKey(const TestSigningKey&) = delete;
    TestSigningKey& operator=(const TestSigningKey&) = delete;

    // The 64 raw bytes of the signature of message.
    std::string sign(std::string_view message) const;
    // The base64 line of the SubjectPublicKeyInfo (what `openssl pkey -pubout` prints).
    std::string publicKey() const;

private:
    void* m_key = nullptr; // EVP_PKEY
};

// The same form for a key of another kind (an X25519 key: right size, wrong algorithm).
std::string OtherKindOfPublicKey();

} // namespace vp::testing
