#include "voice/NamesModel.h"
#include "base/Files.h"
#include "voice/Pronounce.h"
#include "support/QtPrinting.h"
#include "support/TestHome.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

QByteArray fileBytes(const QString& path)
{
    return Files::read(path).value_or("<missing>");
}

}  // namespace

TEST(NamesModel, EveryEditWritesTheWholeListAtOnce)
{
    ASSERT_TRUE(Files::writeAtomic(Pronounce::url(), Pronounce::encode({{"Dava", "ee-VAHN"}, {" ", "blank"}})));
    NamesModel model;
    EXPECT_EQ(model.rows(), (QList<SayAs>{{"Dava", "ee-VAHN"}}));  // blank pairs are gone on opening
    QSignalSpy changed(&model, &NamesModel::rowsChanged);

    model.add();
    EXPECT_EQ(fileBytes(Pronounce::url()), Pronounce::encode({{"Dava", "ee-VAHN"}, {"", ""}}));
    // The voice, the screen and listening ignore the blank row.
    EXPECT_EQ(Pronounce::names(), (QList<SayAs>{{"Dava", "ee-VAHN"}}));
    EXPECT_EQ(Pronounce::vocabulary(), QStringList{"Dava"});

    model.setName(1, "Kit");
    model.setSay(1, "kitt");
    EXPECT_EQ(Pronounce::speech("Kit and Dava"), "kitt and ee-VAHN");
    model.remove(0);
    EXPECT_EQ(fileBytes(Pronounce::url()), Pronounce::encode({{"Kit", "kitt"}}));
    EXPECT_EQ(changed.count(), 4);
    // Written first as anyone could read it, the list is the user's alone once saved.
    EXPECT_EQ(QFileInfo(Pronounce::url()).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);

    // No change, no write and no signal; rows out of range change nothing.
    model.setName(0, "Kit");
    model.setName(5, "x");
    model.remove(-1);
    EXPECT_EQ(changed.count(), 4);
    EXPECT_FALSE(QFileInfo::exists(Pronounce::url() + ".bak"));
}

TEST(NamesModel, AFileThatDoesNotParseIsKeptBeforeTheFirstOverwrite)
{
    for (const QByteArray& bytes : {QByteArray("{}"), QByteArray("garbage ["), QByteArray(R"([{"name": "Dava"}])")}) {
        ASSERT_TRUE(Files::writeAtomic(Pronounce::url(), bytes));
        QFile::remove(Pronounce::url() + ".bak");
        NamesModel model;
        EXPECT_TRUE(model.rows().isEmpty());
        EXPECT_FALSE(QFileInfo::exists(Pronounce::url() + ".bak"));  // opening alone writes nothing
        model.add();
        EXPECT_EQ(fileBytes(Pronounce::url() + ".bak"), bytes);
        EXPECT_EQ(fileBytes(Pronounce::url()), Pronounce::encode({{"", ""}}));
        // Later writes leave the kept copy as it is.
        model.setName(0, "Dava");
        EXPECT_EQ(fileBytes(Pronounce::url() + ".bak"), bytes);
        EXPECT_EQ(fileBytes(Pronounce::url()), Pronounce::encode({{"Dava", ""}}));
    }
    EXPECT_TRUE(TestHome::readLog().contains("names: " + Pronounce::url() + " did not parse; kept as " + Pronounce::url() + ".bak"));
}

TEST(NamesModel, AMissingFileStartsEmptyAndAnUnreadableOneIsLeftAlone)
{
    QFile::remove(Pronounce::url());
    {
        NamesModel model;
        EXPECT_TRUE(model.rows().isEmpty());
        model.add();
        EXPECT_EQ(fileBytes(Pronounce::url()), Pronounce::encode({{"", ""}}));
        EXPECT_FALSE(QFileInfo::exists(Pronounce::url() + ".bak"));
    }
    // A pipe where the file should be cannot be read: it is never replaced.
    ASSERT_TRUE(QFile::remove(Pronounce::url()));
    ASSERT_EQ(::mkfifo(QFile::encodeName(Pronounce::url()).constData(), 0644), 0);
    NamesModel model;
    model.add();
    EXPECT_EQ(model.rows().size(), 1);  // the screen keeps the edit
    EXPECT_FALSE(QFileInfo(Pronounce::url()).isFile());
    EXPECT_TRUE(TestHome::readLog().contains("names: " + Pronounce::url() + " unreadable"));
}
