// The relay's primitives against the published known answers.
#include "base/Crypto.h"

#include "base/Secure.h"

#include <gtest/gtest.h>

namespace {
QByteArray hex(const char* text) { return QByteArray::fromHex(text); }
std::string hexOf(const std::optional<QByteArray>& bytes) { return bytes ? bytes->toHex().toStdString() : "<none>"; }
}  // namespace

TEST(Crypto, X25519MatchesTheKnownExchange)
{
    const QByteArray alice = hex("77076d0a7318a57d3c16c17251b26645df4c2f87ebc0992ab177fba51db92c2a");
    const QByteArray bob = hex("5dab087e624a8a4b79e17f8b83800ee66f3bb1292618b6fd1c2f8b27ff88e0eb");
    const auto alicePublic = Crypto::x25519Public(alice);
    const auto bobPublic = Crypto::x25519Public(bob);
    EXPECT_EQ(hexOf(alicePublic), "8520f0098930a754748b7ddcb43ef75a0dbf3a0d26381af4eba4a98eaa9b4e6a");
    EXPECT_EQ(hexOf(bobPublic), "de9edb7d7b7dc1b4d35b61c2ece435373f8343c85b78674dadfc7e146f882b4f");
    const char* shared = "4a5d9d5ba4ce2de1728e3bf480350f25e07e21c947d19e3376f09b3c1e161742";
    // Each side combines its own private key with the other's public key and must reach the same
    // secret. Comparing both with a fixed value also catches two sides that agree on a wrong one.
    EXPECT_EQ(hexOf(Crypto::x25519Shared(alice, *bobPublic)), shared);
    EXPECT_EQ(hexOf(Crypto::x25519Shared(bob, *alicePublic)), shared);
    // Wrong lengths and the all-zero point give nothing.
    EXPECT_FALSE(Crypto::x25519Shared(alice, bobPublic->left(31)));
    EXPECT_FALSE(Crypto::x25519Shared(alice.left(31), *bobPublic));
    EXPECT_FALSE(Crypto::x25519Shared(alice, QByteArray(32, '\0')));
}

TEST(Crypto, Ed25519SignsAndVerifiesTheKnownAnswers)
{
    // All fields are hex text, the message included: "72" is the single byte 0x72, not two
    // characters. The secret is the 32-byte seed from which the public key is derived, and a
    // signature has 64 bytes.
    struct Case {
        const char* secret;
        const char* publicKey;
        const char* message;
        const char* signature;
    };
    const Case cases[] = {
        {"9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60",
         "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a", "",
         "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe"
         "24655141438e7a100b"},
        {"4ccd089b28ff96da9db6c346ec114e0f5b8a319f35aba624da8cf6ed4fb8a6fb",
         "3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c", "72",
         "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0f11d8c387b2eaeb430"
         "2aeeb00d291612bb0c00"},
        {"c5aa8df43f9f837bedb7442f31dcb7b166d38535076f094b85ce3a2e0b4458f7",
         "fc51cd8e6218a1a38da47ed00230f0580816ed13ba3303ac5deb911548908025", "af82",
         "6291d657deec24024827e69c3abe01a30ce548a284743a445e3680d7db5ac3ac18ff9b538d16f290ae67f760984dc6594a7c15e9716ed"
         "28dc027beceea1ec40a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.secret);
        const QByteArray message = hex(c.message);
        EXPECT_EQ(hexOf(Crypto::ed25519Public(hex(c.secret))), c.publicKey);
        // Ed25519 signing uses no randomness, so the same key and message give the same bytes and
        // the signature can be compared exactly.
        EXPECT_EQ(hexOf(Crypto::ed25519Sign(hex(c.secret), message)), c.signature);
        EXPECT_TRUE(Crypto::ed25519Verify(hex(c.publicKey), message, hex(c.signature)));
        QByteArray changed = hex(c.signature);
        // Flips one bit and keeps the length, so the refusal comes from the signature check itself
        // and not from a size test.
        changed[5] = char(changed[5] ^ 1);
        EXPECT_FALSE(Crypto::ed25519Verify(hex(c.publicKey), message, changed));
        EXPECT_FALSE(Crypto::ed25519Verify(hex(c.publicKey), message + "x", hex(c.signature)));
    }
}

TEST(Crypto, FreshKeysAreRandomAndWork)
{
    const QByteArray sign = Crypto::ed25519NewKey();
    const QByteArray box = Crypto::x25519NewKey();
    ASSERT_EQ(sign.size(), 32);
    ASSERT_EQ(box.size(), 32);
    // Two random 32-byte keys practically never coincide; equal ones would mean that the generator
    // returns something fixed.
    EXPECT_NE(sign, Crypto::ed25519NewKey());
    EXPECT_NE(box, Crypto::x25519NewKey());
    const auto signature = Crypto::ed25519Sign(sign, "hello");
    ASSERT_TRUE(signature);
    // No known answer exists for a fresh key, so it is tested by a round trip through the public
    // key derived from it.
    EXPECT_TRUE(Crypto::ed25519Verify(*Crypto::ed25519Public(sign), "hello", *signature));
    const QByteArray other = Crypto::x25519NewKey();
    EXPECT_EQ(Crypto::x25519Shared(box, *Crypto::x25519Public(other)), Crypto::x25519Shared(other, *Crypto::x25519Public(box)));
}

TEST(Crypto, HkdfSha256MatchesTheFirstKnownCase)
{
    QByteArray salt, info;
    // Both loops include their end value: the salt is the 13 bytes 00 to 0c, the info the 10 bytes
    // f0 to f9. The 42 bytes asked for exceed one 32-byte SHA-256 output, so the expansion has to
    // run a second round and cut it short.
    for (int i = 0; i <= 0x0c; ++i) salt.append(char(i));
    for (int i = 0xf0; i <= 0xf9; ++i) info.append(char(i));
    EXPECT_EQ(hexOf(Crypto::hkdfSha256(QByteArray(22, '\x0b'), salt, info, 42)),
              "3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf34007208d5b887185865");
}

TEST(Crypto, ChachaPolySealsAndOpensTheKnownCase)
{
    QByteArray key;
    // Counts 0x80 to 0x9f inclusive, which makes the 32 bytes a ChaCha20 key needs.
    for (int i = 0x80; i <= 0x9f; ++i) key.append(char(i));
    const QByteArray nonce = hex("070000004041424344454647");
    const QByteArray aad = hex("50515253c0c1c2c3c4c5c6c7");
    const QByteArray plain = "Ladies and Gentlemen of the class of '99: If I could offer you only one tip for the future, "
                             "sunscreen would be it.";
    // The sealed form is the ciphertext, as long as the plain text, followed by the 16-byte tag,
    // which stands alone on the last line as 32 hex digits.
    const std::string sealed =
        "d31a8d34648e60db7b86afbc53ef7ec2a4aded51296e08fea9e2b5a736ee62d63dbea45e8ca9671282fafb69da92728b1a71de0a9e060b"
        "2905d6a5b67ecd3b3692ddbd7f2d778b8c9803aee328091b58fab324e4fad675945585808b4831d7bc3ff4def08e4b7a9de576d26586ce"
        "c64b6116"
        "1ae10b594f09e26a7e902ecbd0600691";
    EXPECT_EQ(hexOf(Crypto::chachaSeal(key, nonce, aad, plain)), sealed);
    const QByteArray bytes = QByteArray::fromHex(QByteArray::fromStdString(sealed));
    EXPECT_EQ(Crypto::chachaOpen(key, nonce, aad, bytes), plain);
    // Any changed byte, other associated data or a short input fails.
    QByteArray changed = bytes;
    // The changed byte lies in the ciphertext, not in the tag. The tag covers it, so opening gives
    // nothing rather than altered text.
    changed[0] = char(changed[0] ^ 0x80);
    EXPECT_FALSE(Crypto::chachaOpen(key, nonce, aad, changed));
    EXPECT_FALSE(Crypto::chachaOpen(key, nonce, aad + "x", bytes));
    // 15 bytes are one short of the tag alone, so there is nothing that could be checked.
    EXPECT_FALSE(Crypto::chachaOpen(key, nonce, aad, bytes.left(15)));
    // Nothing to seal still carries a tag.
    const auto empty = Crypto::chachaSeal(key, nonce, {}, {});
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->size(), 16);
    // An opened empty message is a success: the optional holds an empty array, which differs from
    // the empty optional that a failure returns.
    EXPECT_EQ(Crypto::chachaOpen(key, nonce, {}, *empty), QByteArray());
}

TEST(Crypto, Sha256OfAbc)
{
    // The two helpers differ in form: Crypto::sha256 returns raw bytes, which need toHex() here,
    // while Secure::sha256Hex already returns the hex text. Both must give the same digest.
    EXPECT_EQ(Crypto::sha256("abc").toHex(), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(Secure::sha256Hex(QByteArrayView("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}
