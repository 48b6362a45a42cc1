// The note about the user, about-me.md in the data folder: read once, written
// whole and exactly as typed on every change, never over a file it could not read.
#include "profiles/AboutYou.h"
#include "base/Files.h"
#include "support/QtPrinting.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

QByteArray onDisk()
{
    const auto read = Files::contents(AboutYou::url());
    EXPECT_TRUE(read.hasValue());
    return read.value();
}

}  // namespace

TEST(AboutYou, EveryChangeIsWrittenVerbatimAlsoWhenEmpty)
{
    ASSERT_TRUE(QDir().mkpath(TestHome::dataFolder()));
    EXPECT_EQ(AboutYou::url(), TestHome::dataFolder() + "/about-me.md");
    AboutYou about;
    EXPECT_EQ(about.text(), "");
    EXPECT_FALSE(QFileInfo::exists(AboutYou::url()));  // reading makes nothing

    QSignalSpy changed(&about, &AboutYou::textChanged);
    const QStringList edits{
        "I",                                         // one letter makes the file
        "  I am Ren.\n\n",                           // spaces and blank lines stay
        "\nRen, a pilot \u2014 say \u201Cren\u201D.\t\n  ",
        "",                                          // an empty file, not a removed one
    };
    for (const QString& text : edits) {
        about.setText(text);
        EXPECT_EQ(about.text(), text);
        EXPECT_EQ(onDisk(), text.toUtf8()) << text.toStdString();
    }
    EXPECT_EQ(changed.count(), edits.size());
    EXPECT_TRUE(QFileInfo::exists(AboutYou::url()));
    EXPECT_EQ(QFileInfo(AboutYou::url()).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);

    // The same text again writes nothing and says nothing.
    about.setText("");
    EXPECT_EQ(changed.count(), edits.size());

    // A new note reads what the file holds.
    ASSERT_TRUE(Files::writeAtomic(AboutYou::url(), QString("Ren\n\u00e9t\u00e9\n").toUtf8()));
    EXPECT_EQ(AboutYou().text(), QString("Ren\n\u00e9t\u00e9\n"));
}

TEST(AboutYou, AFileThatCannotBeReadIsLeftAsItIs)
{
    ASSERT_TRUE(QDir().mkpath(TestHome::dataFolder()));
    ASSERT_EQ(mkfifo(AboutYou::url().toLocal8Bit().constData(), 0600), 0);
    AboutYou about;
    EXPECT_EQ(about.text(), "");
    EXPECT_TRUE(about.keptAsItIs());
    about.setText("new words");
    about.setText("");
    EXPECT_EQ(about.text(), "");
    // Still the pipe: nothing replaced it.
    EXPECT_TRUE(QFileInfo(AboutYou::url()).exists());
    EXPECT_FALSE(QFileInfo(AboutYou::url()).isFile());
    EXPECT_TRUE(TestHome::readLog().contains("about-me: cannot read " + AboutYou::url()));
    EXPECT_EQ(TestHome::readLog().count("about-me: left as it is, it could not be read"), 1);
}

TEST(AboutYou, NoDataFolderIsMadeForIt)
{
    ASSERT_FALSE(QFileInfo::exists(TestHome::dataFolder()));
    AboutYou about;
    about.setText("hello");
    EXPECT_EQ(about.text(), "hello");
    EXPECT_FALSE(QFileInfo::exists(TestHome::dataFolder()));
}
