/*
 * Encrypts and decrypts relay messages between two parties. `seal` and `open` decode the ids
 * first, then get a key from `symmetric` and run the cipher; each builds the same salt and
 * associated data from its own end. A failure at any step comes back as an Error with no value.
 */
#include "phone/Sealed.h"

#include "base/Base64Url.h"
#include "base/Crypto.h"
#include "base/Secure.h"

namespace Sealed {
namespace {
template <class T>
Result<T> failed(Error e)
{
    return {std::nullopt, e};
}

struct Ids {
    QByteArray own, other, message;
};
std::optional<Ids> decodeIds(const QString& own, const QString& other, const QString& message)
{
    const auto a = Base64Url::decode(own);
    const auto b = Base64Url::decode(other);
    const auto c = Base64Url::decode(message);
    if (!a || !b || !c) return std::nullopt;
    return Ids{*a, *b, *c};
}
}  // namespace

Result<QByteArray> symmetric(const QByteArray& box, const QString& peerKey, const QByteArray& salt)
{
    const auto peer = Base64Url::decode(peerKey);
    if (!peer || box.size() != Crypto::keySize) return failed<QByteArray>(Error::keySize);
    if (peer->size() != Crypto::keySize) return failed<QByteArray>(Error::keyConstructor);
    const auto shared = Crypto::x25519Shared(box, *peer);
    if (!shared) return failed<QByteArray>(Error::agreement);
    // sizeof counts the closing NUL, so one is taken off: 24 - 1 = 23 bytes. Both ends must feed
    // in the same bytes or their keys differ.
    const auto key = Crypto::hkdfSha256(*shared, salt, QByteArrayView(info, sizeof(info) - 1), Crypto::keySize);
    if (!key) return failed<QByteArray>(Error::agreement);
    return {*key, std::nullopt};
}

Result<QByteArray> seal(const QByteArray& payload, const Side& sender, const QString& recipientId,
                        const QString& recipientKey, const QString& messageId)
{
    const auto ids = decodeIds(sender.id, recipientId, messageId);
    if (!ids) return failed<QByteArray>(Error::parameterSize);
    const auto key = symmetric(sender.box, recipientKey, ids->own + ids->other);
    if (!key) return key;
    // The key stays the same for all messages in one direction, and a nonce must not repeat under
    // one key, so a new one is drawn per call and travels in front.
    const QByteArray nonce = Secure::randomBytes(Crypto::nonceSize);
    const auto sealed = Crypto::chachaSeal(*key.value, nonce, ids->other + ids->own + ids->message, payload);
    if (!sealed) return failed<QByteArray>(Error::parameterSize);
    return {nonce + *sealed, std::nullopt};
}

Result<QByteArray> open(const QByteArray& sealed, const Side& recipient, const QString& senderId,
                        const QString& senderKey, const QString& messageId)
{
    const auto ids = decodeIds(recipient.id, senderId, messageId);
    if (!ids) return failed<QByteArray>(Error::parameterSize);
    // Here `own` is the recipient, so the operands swap to give the sender-first salt that `seal`
    // used.
    const auto key = symmetric(recipient.box, senderKey, ids->other + ids->own);
    if (!key) return key;
    // 12 bytes of nonce and 16 of tag make 28, so an empty payload just passes. The slicing below
    // needs at least the nonce to be there.
    if (sealed.size() < overhead) return failed<QByteArray>(Error::parameterSize);
    const auto plain = Crypto::chachaOpen(*key.value, QByteArrayView(sealed).first(Crypto::nonceSize),
                                          ids->own + ids->other + ids->message,
                                          QByteArrayView(sealed).sliced(Crypto::nonceSize));
    if (!plain) return failed<QByteArray>(Error::authentication);
    return {*plain, std::nullopt};
}

}  // namespace Sealed
