#include "platform/Defaults.h"
#include "base/Files.h"
#include "support/TestHome.h"

#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>
#include <gtest/gtest.h>

TEST(Defaults, KeepsEachKindApartAcrossARestart)
{
    const QString path = Defaults::pathFor("test.domain");
    {
        Defaults d(path);
        d.setBool("b", true);
        d.setInteger("i", 3);
        d.setReal("r", 3.0);
        d.setText("t", "3");
        d.setTextList("l", {"x", "y"});
        d.setDictionary("d", QJsonObject{{"k", 1}});
    }
    Defaults d(path);
    EXPECT_EQ(d.boolean("b"), true);
    EXPECT_EQ(d.integer("i"), 3);
    EXPECT_FALSE(d.integer("r").has_value());   // a real is not an integer, even 3.0
    EXPECT_EQ(d.real("r"), 3.0);
    EXPECT_FALSE(d.boolean("t").has_value());   // text "3" is not a Boolean
    EXPECT_FALSE(d.integer("t").has_value());
    EXPECT_EQ(d.text("t"), QString("3"));
    EXPECT_EQ(d.textList("l"), (QStringList{"x", "y"}));
    EXPECT_FALSE(d.text("l").has_value());
    EXPECT_EQ(d.dictionary("d"), (QJsonObject{{"k", 1}}));
    EXPECT_EQ(d.keys(), (QStringList{"b", "d", "i", "l", "r", "t"}));
}

TEST(Defaults, SignalsOnlyRealChangesAndWritesPrivately)
{
    Defaults d(Defaults::pathFor("test.signals"));
    QSignalSpy spy(&d, &Defaults::changed);
    d.setText("k", "a");
    d.setText("k", "a");
    d.setText("k", "b");
    d.remove("k");
    d.remove("k");
    EXPECT_EQ(spy.count(), 3);
    EXPECT_EQ(QFile::permissions(d.path()) & (QFile::ReadOther | QFile::ReadGroup), 0);
}

TEST(Defaults, NeverOverwritesAFileItCannotRead)
{
    const QString path = Defaults::pathFor("test.broken");
    ASSERT_TRUE(Files::writeAtomic(path, "[\"not\", \"settings\"]"));
    Defaults d(path);
    EXPECT_FALSE(d.loadedOk());
    d.setBool("x", true);
    EXPECT_EQ(d.boolean("x"), true);  // still works in memory for this run
    EXPECT_EQ(Files::read(path), QByteArray("[\"not\", \"settings\"]"));
    EXPECT_TRUE(TestHome::readLog().contains("settings: cannot read " + path + "; leaving it as it is\n"));
}

TEST(Defaults, ReadsAnotherBundleDomain)
{
    Defaults other(Defaults::pathFor("com.example.other"));
    other.setBool("feature.capture", false);
    EXPECT_EQ(Defaults::domain("com.example.other")->boolean("feature.capture"), false);
    EXPECT_TRUE(Defaults::domain("com.example.none")->keys().isEmpty());
}
