// The phones allowed through the relay: admitting, forgetting and their file.
#include "phone/Broker.h"

#include "base/Base64Url.h"
#include "base/Files.h"
#include "base/Json.h"
#include "support/LogLines.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Different fill characters give different identities and keys. The default of 32 bytes is the
// size admit accepts; other sizes serve the refusals.
QString b64(char fill, int size = 32) { return Base64Url::encode(QByteArray(size, fill)); }

struct Peers {
    QString folder = TestHome::dataFolder() + QStringLiteral("/olvek-peers");
    QString file = folder + QStringLiteral("/broker-peers.json");
    // A missing or unreadable file gives {"none": true}, so it can't be mistaken for a saved file
    // without entries.
    QJsonObject saved() const { return Json::readObject(file).value_or(QJsonObject{{"none", true}}); }
};

}  // namespace

TEST(RelayPeers, AdmittingReplacesADevicesOlderIdentityOnly)
{
    Peers p;
    Broker broker(p.folder);
    ASSERT_TRUE(broker.admit(b64('a'), b64('k'), "dev-1"));
    ASSERT_TRUE(broker.admit(b64('b'), b64('l'), "dev-2"));
    // Admitted without a device id (a file written by an older build).
    Files::writeAtomic(p.file, Json::write(QJsonObject{{b64('a'), QJsonObject{{"key", b64('k')}, {"device_id", "dev-1"}}},
                                                       {b64('b'), QJsonObject{{"key", b64('l')}, {"device_id", "dev-2"}}},
                                                       {b64('c'), QJsonObject{{"key", b64('m')}}}}),
                       Files::Private);
    // A second Broker on the same folder takes its peers from the file just written by hand.
    Broker again(p.folder);
    // A missing device id is read as nullopt, not as an empty string, so it matches no device when
    // an older identity is replaced.
    EXPECT_EQ(again.peers().value(b64('c')), (RelayPeer{b64('m'), std::nullopt}));

    // Device 1 renews its identity: its old one goes, the others stay.
    ASSERT_TRUE(again.admit(b64('d'), b64('n'), "dev-1"));
    EXPECT_EQ(QSet<QString>(again.peers().keyBegin(), again.peers().keyEnd()), (QSet<QString>{b64('b'), b64('c'), b64('d')}));
    // The same identity again replaces its key and device.
    ASSERT_TRUE(again.admit(b64('d'), b64('o'), "dev-3"));
    EXPECT_EQ(again.peers().value(b64('d')), (RelayPeer{b64('o'), QStringLiteral("dev-3")}));
    // An entry without a device is saved without "device_id", so it survives being read and
    // written again.
    EXPECT_EQ(p.saved(), (QJsonObject{{b64('b'), QJsonObject{{"key", b64('l')}, {"device_id", "dev-2"}}},
                                      {b64('c'), QJsonObject{{"key", b64('m')}}},
                                      {b64('d'), QJsonObject{{"key", b64('o')}, {"device_id", "dev-3"}}}}));
    struct stat st {};
    ASSERT_EQ(::stat(p.file.toLocal8Bit().constData(), &st), 0);
    // The mask removes the file type bits. What remains must let only the owner read and write.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The log names a phone by the first 8 characters of its identity, not by all of it.
    EXPECT_TRUE(TestHome::logLines("dezuredadur: allowed a paired phone (").contains(
        "dezuredadur: allowed a paired phone (" + b64('d').left(8) + ")"));
}

TEST(RelayPeers, AdmittingRefusesWhatIsNotAKey)
{
    Peers p;
    Broker broker(p.folder);
    // Sizes of 31 and 33 bytes lie on either side of the accepted 32. Identity and key are each
    // tried with a bad value while the other is good.
    for (const auto& [identity, key] : {std::pair{b64('a', 31), b64('k')}, std::pair{b64('a'), b64('k', 33)},
                                        std::pair{QStringLiteral("not base64!"), b64('k')}, std::pair{b64('a'), QString()}})
        EXPECT_FALSE(broker.admit(identity, key, "dev")) << identity.toStdString() << " " << key.toStdString();
    EXPECT_TRUE(broker.peers().isEmpty());
    // A refused phone must not even cause an empty file to be created.
    EXPECT_FALSE(QFileInfo::exists(p.file));
}

TEST(RelayPeers, ForgettingADevice)
{
    Peers p;
    Broker broker(p.folder);
    // Nothing to forget: nothing is written.
    broker.forget("dev-1");
    EXPECT_FALSE(QFileInfo::exists(p.file));

    broker.admit(b64('a'), b64('k'), "dev-1");
    broker.admit(b64('b'), b64('l'), "dev-2");
    broker.forget("dev-1");
    EXPECT_EQ(broker.peers().keys(), QList<QString>{b64('b')});
    EXPECT_EQ(p.saved().keys(), QStringList{b64('b')});
    // With the file removed, any save would show by bringing it back.
    QFile::remove(p.file);
    broker.forget("dev-9");
    EXPECT_FALSE(QFileInfo::exists(p.file));  // unchanged entries: no save
}

TEST(RelayPeers, ABadFileIsKeptAsideAndABadEntrySkipped)
{
    Peers p;
    QDir().mkpath(p.folder);
    Files::writeAtomic(p.file, "{not json", Files::Private);
    {
        Broker broker(p.folder);
        EXPECT_TRUE(broker.peers().isEmpty());
        EXPECT_EQ(Files::read(p.file), QByteArray("{not json"));  // untouched until a save
        // The first save moves the unreadable file to ".bad" before writing the new one, so its
        // content is not lost.
        broker.admit(b64('a'), b64('k'), "dev-1");
        EXPECT_EQ(Files::read(p.file + ".bad"), QByteArray("{not json"));
        EXPECT_EQ(p.saved().keys(), QStringList{b64('a')});
    }
    // One bad entry does not cost the others.
    Files::writeAtomic(p.file, Json::write(QJsonObject{{b64('a'), QJsonObject{{"key", b64('k')}, {"device_id", "dev-1"}}},
                                                       {b64('b'), QJsonObject{{"key", 7}}},
                                                       {b64('c'), QJsonObject{{"key", b64('m')}, {"device_id", false}}},
                                                       {b64('d'), "text"}}),
                       Files::Private);
    Broker broker(p.folder);
    // The key of b is a number, the device id of c is a boolean and d is no object. A device id
    // may be missing, but one of the wrong type costs the entry.
    EXPECT_EQ(broker.peers().keys(), QList<QString>{b64('a')});
}
