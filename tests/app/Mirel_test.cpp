/*
 * Covers the assistant's stored name and look, and the avatar picture drawn from that look. Names
 * go in through Mirel::rename, which trims, shortens, stamps the time and signals the change;
 * looks are stored directly in Defaults and read back clamped. The avatar tests write the PNG and
 * probe single pixels, once in a child process at double scale. All of them share Defaults and the
 * data folder, so each test sets or removes the keys it depends on before using them.
 */
#include "base/Text.h"
#include "platform/Defaults.h"
#include "app/Flavor.h"
#include "app/Mirel.h"
#include "support/FakeClock.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include "support/QtPrinting.h"

#include <gtest/gtest.h>

TEST(Mirel, NameDefaultsAndTrims)
{
    Defaults& d = Defaults::shared();
    d.remove("mirel.name");
    EXPECT_EQ(Mirel::name(), "Mirel");
    d.setText("mirel.name", "   \t ");
    EXPECT_EQ(Mirel::name(), "Mirel");
    d.setText("mirel.name", " \tAda  ");
    EXPECT_EQ(Mirel::name(), "Ada");
    d.setInteger("mirel.name", 5);  // not a text: absent
    EXPECT_EQ(Mirel::name(), "Mirel");
}

TEST(Mirel, RenameTrimsStampsAndTells)
{
    Defaults& d = Defaults::shared();
    d.remove("mirel.name");
    d.remove("mirel.updated");
    // The quarter second shows that the stamp keeps fractions: 10:00:00.250 UTC on this day is
    // 1714557600.25 seconds since the epoch, a value a double holds exactly.
    FakeClock clock(QDateTime(QDate(2024, 5, 1), QTime(10, 0, 0, 250), Qt::UTC));
    // A spy records only what is emitted after its construction, so both must exist before the
    // rename.
    QSignalSpy tools(&Mirel::Notifier::shared(), &Mirel::Notifier::toolsChanged);
    QSignalSpy renamed(&Mirel::Notifier::shared(), &Mirel::Notifier::renamed);

    Mirel::rename("  Ada \n");
    EXPECT_EQ(d.text("mirel.name"), QString("Ada"));
    EXPECT_EQ(Mirel::name(), "Ada");
    ASSERT_TRUE(d.real("mirel.updated"));
    EXPECT_DOUBLE_EQ(*d.real("mirel.updated"), 1714557600.25);
    EXPECT_EQ(tools.count(), 1);
    EXPECT_EQ(renamed.count(), 1);
}

TEST(Mirel, EmptyOrUnchangedNamesChangeNothing)
{
    Defaults& d = Defaults::shared();
    d.setText("mirel.name", "Ada");
    // An arbitrary old stamp: if a rename wrongly went through, the current time would replace it.
    d.setReal("mirel.updated", 5);
    QSignalSpy tools(&Mirel::Notifier::shared(), &Mirel::Notifier::toolsChanged);
    QSignalSpy renamed(&Mirel::Notifier::shared(), &Mirel::Notifier::renamed);
    for (const char* text : {"", "   ", "\n\t", "Ada", "  Ada\n"}) Mirel::rename(text);
    EXPECT_EQ(d.text("mirel.name"), QString("Ada"));
    EXPECT_EQ(d.real("mirel.updated"), 5.0);
    EXPECT_EQ(tools.count(), 0);
    EXPECT_EQ(renamed.count(), 0);

    d.remove("mirel.name");  // the default name is the current one too
    Mirel::rename("Mirel");
    EXPECT_FALSE(d.contains("mirel.name"));
    EXPECT_EQ(renamed.count(), 0);
}

TEST(Mirel, LongNamesAreCutAt32CharactersAsSeen)
{
    const QString family = QString::fromUtf8("\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7");  // one character, 8 code units
    const QString accented = QString::fromUtf8("e\xCC\x81");  // e + combining acute
    const QString flag = QString::fromUtf8("\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7");
    // The limit counts graphemes, not code units: 32 family emoji take 256 UTF-16 units and still
    // fit. In the last case "Ana " uses 4 of the 32, which leaves room for 28 flags.
    const struct { QString input; QString stored; } cases[] = {
        {QString("abcdefghij").repeated(4), QString("abcdefghij").repeated(3) + "ab"},
        {QString("x").repeated(32), QString("x").repeated(32)},
        {family.repeated(40), family.repeated(32)},
        {accented.repeated(40), accented.repeated(32)},
        {QString("Ana ") + flag.repeated(30), QString("Ana ") + flag.repeated(28)},
    };
    for (const auto& c : cases) {
        Defaults::shared().remove("mirel.name");
        Mirel::rename(c.input);
        const QString stored = Defaults::shared().text("mirel.name").value_or(QString());
        EXPECT_EQ(stored, c.stored);
        // Guards against a cut inside a cluster, which would change the count, and against
        // shortening names that already fit.
        EXPECT_EQ(Text::graphemeCount(stored), qMin(32, Text::graphemeCount(c.input)));
    }
}

TEST(Mirel, LooksTable)
{
    const QList<Mirel::Look>& looks = Mirel::looks();
    // Fatal on purpose, since the loop below indexes four entries.
    ASSERT_EQ(looks.size(), 4);
    const QStringList symbols{"sparkles", "leaf.fill", "star.fill", "moon.stars.fill"};
    const Palette::System colours[] = {Palette::System::indigo, Palette::System::green, Palette::System::pink,
                                       Palette::System::purple};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(looks[i].symbol, symbols[i]);
        EXPECT_EQ(looks[i].colour, colours[i]);
    }
    // Values out of range go to the nearest end: -2 gives 0 and 7 gives 3. 1LL << 40 has 32 zero
    // low bits, so narrowing it to 32 bits before clamping would give 0 instead of 3.
    const struct { qint64 stored; int look; } clamps[] = {{-2, 0}, {-1, 0}, {0, 0}, {2, 2}, {3, 3}, {7, 3}, {1LL << 40, 3}};
    for (const auto& c : clamps) {
        Defaults::shared().setInteger("mirel.look", c.stored);
        EXPECT_EQ(Mirel::lookIndex(), c.look) << c.stored;
    }
    Defaults::shared().remove("mirel.look");
    EXPECT_EQ(Mirel::lookIndex(), 0);
    Defaults::shared().setText("mirel.look", "2");  // another kind: absent
    EXPECT_EQ(Mirel::lookIndex(), 0);
}

TEST(Mirel, AvatarIs512SquareInTheLooksColourWithItsOutline)
{
    EXPECT_EQ(Mirel::avatarFile(), Flavor::data() + "/mirel/avatar.png");
    // Points inside each look's outline, and for look 3 one inside the moon's bite.
    const QPoint inside[] = {QPoint(225, 290), QPoint(200, 330), QPoint(256, 270), QPoint(160, 300)};
    const struct { qint64 stored; int look; } cases[] = {{-1, 0}, {-2, 0}, {0, 0}, {1, 1}, {2, 2}, {3, 3}, {7, 3}, {9, 3}};
    for (const auto& c : cases) {
        Defaults::shared().setInteger("mirel.look", c.stored);
        ASSERT_TRUE(Mirel::writeAvatar());
        QImage png(Mirel::avatarFile(), "PNG");
        ASSERT_FALSE(png.isNull()) << c.stored;
        EXPECT_EQ(png.size(), QSize(512, 512)) << c.stored;
        const QColor colour = Mirel::looks()[c.look].color(Palette::Tone::light);
        // Three pixels in from two opposite corners, the background must already have the full
        // colour, so the square has no margin or strongly rounded corners.
        EXPECT_EQ(png.pixelColor(3, 3).rgb(), colour.rgb()) << c.stored;
        EXPECT_EQ(png.pixelColor(508, 508).rgb(), colour.rgb()) << c.stored;
        EXPECT_EQ(png.pixelColor(inside[c.look]), QColor(Qt::white)) << c.stored;
        if (c.look == 3) {
            EXPECT_EQ(png.pixelColor(300, 200).rgb(), colour.rgb());  // the bite is cut out
        }
    }
}

TEST(Mirel, AvatarWriteFailureLeavesNoFileAndDoesNotThrow)
{
    QDir(Flavor::data() + "/mirel").removeRecursively();
    // The parent folder must exist, or the blocking file couldn't be created.
    QDir().mkpath(Flavor::data());
    QFile blocker(Flavor::data() + "/mirel");  // a file where the folder should be
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(Mirel::writeAvatar());
    EXPECT_FALSE(QFile::exists(Mirel::avatarFile()));
    // Without this, the write below would fail again, as would later tests that need the folder.
    QFile::remove(Flavor::data() + "/mirel");
    EXPECT_TRUE(Mirel::writeAvatar());
    EXPECT_TRUE(QFile::exists(Mirel::avatarFile()));
}

// The picture has the same pixels on a screen that doubles everything: run this
// test again in a child process at scale 2 and look at what it wrote.
TEST(Mirel, AvatarIgnoresTheScreensScale)
{
    // The variable tells the two roles apart: when it is set, this is the child, which draws,
    // copies its results out and returns before it could start another process.
    const QString out = qEnvironmentVariable("VESK_AVATAR_OUT");
    if (!out.isEmpty()) {
        Defaults::shared().setInteger("mirel.look", 2);
        ASSERT_TRUE(Mirel::writeAvatar());
        ASSERT_TRUE(QFile::copy(Mirel::avatarFile(), out));
        QFile ratio(out + ".ratio");
        ASSERT_TRUE(ratio.open(QIODevice::WriteOnly));
        // Reports the scale actually in force, so the parent can tell a real pass from a run where
        // the setting had no effect.
        ratio.write(QByteArray::number(qApp->devicePixelRatio()));
        return;
    }
    // A fresh folder matters because QFile::copy refuses to overwrite an existing file. It is
    // deleted with its contents when the test ends.
    QTemporaryDir dir;
    const QString png = dir.path() + "/avatar.png";
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VESK_AVATAR_OUT", png);
    // Qt reads this while the application object starts up, so the scale can't be changed within
    // the running process.
    env.insert("QT_SCALE_FACTOR", "2");
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // Runs this same executable with just this test; the filter must follow if the test is
    // renamed.
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=Mirel.AvatarIgnoresTheScreensScale"});
    ASSERT_TRUE(child.waitForFinished(100000));
    // A failed assertion in the child shows up as a nonzero exit code, and its merged output
    // explains it here.
    ASSERT_EQ(child.exitCode(), 0) << child.readAll().toStdString();
    QFile ratio(png + ".ratio");
    ASSERT_TRUE(ratio.open(QIODevice::ReadOnly));
    EXPECT_EQ(ratio.readAll().toDouble(), 2.0);  // the child really drew on a doubled screen
    const QImage image(png, "PNG");
    // Scaling must not leak into the file: a doubled picture would measure 1024 on each side.
    EXPECT_EQ(image.size(), QSize(512, 512));
    EXPECT_EQ(image.pixelColor(3, 3).rgb(), Mirel::looks()[2].color(Palette::Tone::light).rgb());
    EXPECT_EQ(image.pixelColor(256, 270), QColor(Qt::white));
}
