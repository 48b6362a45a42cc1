// Sealed bytes from a phone, opened with this computer's key: short, damaged and
// forged envelopes, and ids that are no base64url.
#include "Target.h"

#include "base/Base64Url.h"
#include "base/Crypto.h"
#include "phone/Sealed.h"

namespace {

namespace {
struct Party {
    QByteArray sign, box;
    QString id, key;
};
Party party(char seed)
{
    Party p{QByteArray(32, seed), QByteArray(32, char(seed + 1)), {}, {}};
    p.id = Base64Url::encode(*Crypto::ed25519Public(p.sign));
    p.key = Base64Url::encode(*Crypto::x25519Public(p.box));
    return p;
}
const Party& mac()
{
    static const Party p = party('m');
    return p;
}
const Party& phone()
{
    static const Party p = party('p');
    return p;
}
const QString messageId = QStringLiteral("bWVzc2FnZS1pZC0xMjM0NQ");
}  // namespace

void one(const QByteArray& input)
{
    const Sealed::Side own{mac().box, mac().id};
    if (const auto opened = Sealed::open(input, own, phone().id, phone().key, messageId)) (void)opened.value->size();
    // The same bytes read as a header's texts: the ids and the key as the relay hands them on.
    const QString text = QString::fromUtf8(input.left(64));
    (void)Sealed::open(input, own, text, phone().key, messageId);
    (void)Sealed::open(input, own, phone().id, text, messageId);
}

QList<QByteArray> seeds()
{
    const Sealed::Side from{phone().box, phone().id};
    QList<QByteArray> out{{}, QByteArray(27, 'x'), QByteArray(28, '\0')};
    for (const QByteArray& payload : {QByteArray(), QByteArray("\x00\x00\x00\x02{}", 6), QByteArray(600, 'b')})
        out << *Sealed::seal(payload, from, mac().id, mac().key, messageId).value;
    return out;
}

QList<QByteArray> words()
{
    return {QByteArray(12, '\0'), QByteArray(16, '\0'), "-", "_", "=", ".", " ", "AAAA"};
}

}  // namespace

const RegisteredTarget registered{Target{"sealed", nullptr, one, nullptr, seeds, words}};
