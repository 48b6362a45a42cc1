// The envelope between this computer and a phone, both sides run here.
#include "phone/Sealed.h"

#include "base/Base64Url.h"
#include "base/Crypto.h"

#include <gtest/gtest.h>

namespace {

struct Party {
    QByteArray sign = Crypto::ed25519NewKey();
    QByteArray box = Crypto::x25519NewKey();
    QString id() const { return Base64Url::encode(*Crypto::ed25519Public(sign)); }
    QString key() const { return Base64Url::encode(*Crypto::x25519Public(box)); }
    Sealed::Side side() const { return {box, id()}; }
};

const QString messageId = Base64Url::encode(QByteArray(16, '\x07'));

}  // namespace

TEST(Sealed, APhonesMessageOpensOnlyForItsIdsAndDirection)
{
    const Party mac, phone, stranger;
    const QByteArray request = "\x00\x00\x00\x02{}body";
    const auto sealed = Sealed::seal(request, phone.side(), mac.id(), mac.key(), messageId);
    ASSERT_TRUE(sealed);
    EXPECT_EQ(sealed.value->size(), request.size() + Sealed::overhead);

    const auto opened = Sealed::open(*sealed.value, mac.side(), phone.id(), phone.key(), messageId);
    ASSERT_TRUE(opened);
    EXPECT_EQ(*opened.value, request);

    // Another message id, another sender or the other direction's key does not open.
    const QString otherId = Base64Url::encode(QByteArray(16, '\x08'));
    EXPECT_EQ(Sealed::open(*sealed.value, mac.side(), phone.id(), phone.key(), otherId).error, Sealed::Error::authentication);
    EXPECT_EQ(Sealed::open(*sealed.value, mac.side(), stranger.id(), phone.key(), messageId).error,
              Sealed::Error::authentication);
    // The phone opening its own message uses the salt of the answer's direction.
    EXPECT_EQ(Sealed::open(*sealed.value, phone.side(), mac.id(), mac.key(), messageId).error, Sealed::Error::authentication);
    // A changed byte anywhere fails.
    for (qsizetype at : {qsizetype(0), qsizetype(12), sealed.value->size() - 1}) {
        QByteArray changed = *sealed.value;
        changed[at] = char(changed[at] ^ 1);
        EXPECT_FALSE(Sealed::open(changed, mac.side(), phone.id(), phone.key(), messageId)) << at;
    }
}

TEST(Sealed, AnswersOpenOnThePhoneAndTwoSealingsDiffer)
{
    const Party mac, phone;
    const auto a = Sealed::seal("answer", mac.side(), phone.id(), phone.key(), messageId);
    const auto b = Sealed::seal("answer", mac.side(), phone.id(), phone.key(), messageId);
    ASSERT_TRUE(a && b);
    EXPECT_NE(*a.value, *b.value);  // a fresh nonce each time
    EXPECT_EQ(*Sealed::open(*a.value, phone.side(), mac.id(), mac.key(), messageId).value, "answer");
    EXPECT_EQ(*Sealed::open(*b.value, phone.side(), mac.id(), mac.key(), messageId).value, "answer");
    // The key of the phone's direction does not open the computer's answer.
    EXPECT_FALSE(Sealed::open(*a.value, mac.side(), phone.id(), phone.key(), messageId));
}

TEST(Sealed, EmptyPayloadAndShortInputs)
{
    const Party mac, phone;
    const auto empty = Sealed::seal({}, phone.side(), mac.id(), mac.key(), messageId);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty.value->size(), 28);
    EXPECT_EQ(*Sealed::open(*empty.value, mac.side(), phone.id(), phone.key(), messageId).value, QByteArray());
    // 27 bytes fail as too short, before any decryption.
    EXPECT_EQ(Sealed::open(empty.value->left(27), mac.side(), phone.id(), phone.key(), messageId).error,
              Sealed::Error::parameterSize);
}

TEST(Sealed, BadIdsAndKeysFailByKind)
{
    const Party mac, phone;
    struct Case {
        const char* what;
        QString from;
        QString key;
        QString id;
        Sealed::Error error;
    };
    const QByteArray sealed(40, 'x');
    const Case cases[] = {
        {"message id with a full stop", phone.id(), phone.key(), QStringLiteral("ab.c"), Sealed::Error::parameterSize},
        {"message id with a space", phone.id(), phone.key(), QStringLiteral("ab c"), Sealed::Error::parameterSize},
        {"sender id not base64url", QStringLiteral("+++"), phone.key(), messageId, Sealed::Error::parameterSize},
        {"peer key not base64url", phone.id(), QStringLiteral("k=y"), messageId, Sealed::Error::keySize},
        {"peer key of 31 bytes", phone.id(), Base64Url::encode(QByteArray(31, 'k')), messageId, Sealed::Error::keyConstructor},
        {"peer key giving no secret", phone.id(), Base64Url::encode(QByteArray(32, '\0')), messageId, Sealed::Error::agreement},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Sealed::open(sealed, mac.side(), c.from, c.key, c.id).error, c.error) << c.what;
        EXPECT_EQ(Sealed::seal("x", mac.side(), c.from, c.key, c.id).error, c.error) << c.what;
    }
    // Without own keys.
    EXPECT_EQ(Sealed::open(sealed, {QByteArray(), mac.id()}, phone.id(), phone.key(), messageId).error, Sealed::Error::keySize);
}

TEST(Sealed, MatchesTheConstructionByHand)
{
    // What the phone does, written out from the primitives: X25519, HKDF with the
    // sender's id first, associated data recipient, sender, message id; nonce first.
    const Party mac, phone;
    const QByteArray macId = *Base64Url::decode(mac.id());
    const QByteArray phoneId = *Base64Url::decode(phone.id());
    const QByteArray msg = *Base64Url::decode(messageId);
    const QByteArray secret = *Crypto::x25519Shared(phone.box, *Crypto::x25519Public(mac.box));
    const QByteArray key = *Crypto::hkdfSha256(secret, phoneId + macId, "dezuredadur-v1 envelope", 32);
    const QByteArray nonce = "0123456789ab";
    const QByteArray sealed = nonce + *Crypto::chachaSeal(key, nonce, macId + phoneId + msg, "by hand");
    const auto opened = Sealed::open(sealed, mac.side(), phone.id(), phone.key(), messageId);
    ASSERT_TRUE(opened);
    EXPECT_EQ(*opened.value, "by hand");

    // And the computer's answer opens by hand with the salt the other way round.
    const auto answer = Sealed::seal("reply", mac.side(), phone.id(), phone.key(), messageId);
    const QByteArray back = *Crypto::hkdfSha256(secret, macId + phoneId, "dezuredadur-v1 envelope", 32);
    EXPECT_EQ(Crypto::chachaOpen(back, answer.value->left(12), phoneId + macId + msg, answer.value->mid(12)), "reply");
}
