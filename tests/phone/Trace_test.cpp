// The call trace: one stamped line per event, private, and bounded in size.
#include "phone/PhoneTalk.h"

#include "base/Files.h"
#include "support/FakeClock.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {
// Lines are written through PhoneTalk::trace under a fake clock and the file is read back byte for
// byte, along with its permissions. The second test pads the file by hand to just under
// PhoneTalk::traceLimit, so that single short lines decide when it moves to ".1". Permissions that
// can't be read come back as 0, which matches none of the expected modes.
mode_t modeOf(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? (info.st_mode & 0777) : 0;
}
}  // namespace

TEST(Trace, LinesAreStampedFlatAndPrivate)
{
    // Set in the system's zone because the stamp shows local time; 42 ms checks that it is padded
    // to .042.
    FakeClock clock(QDateTime(QDate(2026, 3, 2), QTime(9, 5, 7, 42), QTimeZone::systemTimeZone()));
    const QString file = PhoneTalk::traceFile();
    EXPECT_TRUE(file.endsWith("/.vesk/phone/trace.log")) << file.toStdString();
    // The folder must not exist yet, so the 0700 checked below is what trace itself gave it.
    ASSERT_FALSE(QFileInfo::exists(QFileInfo(file).path()));
    PhoneTalk::trace("mac   call started (Olvek)");
    clock.advance(1);
    // Line breaks become spaces, which keeps one event on one line.
    PhoneTalk::trace("phone two\nlines\nhere");
    PhoneTalk::trace("");
    EXPECT_EQ(Files::read(file).value_or(""), QByteArray("2026-03-02 09:05:07.042  mac   call started (Olvek)\n"
                                                         "2026-03-02 09:05:08.042  phone two lines here\n"
                                                         "2026-03-02 09:05:08.042  \n"));
    EXPECT_EQ(modeOf(file), 0600u);
    EXPECT_EQ(modeOf(QFileInfo(file).path()), 0700u);
}

TEST(Trace, PastOneMegabyteTheFileStartsAgainKeepingOneOlder)
{
    FakeClock clock(QDateTime(QDate(2026, 3, 2), QTime(9, 0), QTimeZone::systemTimeZone()));
    const QString file = PhoneTalk::traceFile();
    PhoneTalk::trace("first");
    // A line takes 26 bytes besides its text: 23 for the stamp, 2 spaces and the line end. "first"
    // makes 31 and "fits" 30, so the file reaches the limit - 66 + 31 + 30, or 5 below it.
    const QByteArray filler(PhoneTalk::traceLimit - 66, 'x');
    {
        // The block closes the file, so the padding is on disk before trace looks at the size.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write(filler);
    }
    PhoneTalk::trace("fits");  // 5 bytes short of the limit
    EXPECT_FALSE(QFileInfo::exists(file + ".1"));
    // These 37 bytes would pass the limit, so the old file is moved away first and the line goes
    // whole into the new one.
    PhoneTalk::trace("spills over");
    EXPECT_EQ(Files::read(file).value_or(""), QByteArray("2026-03-02 09:00:00.000  spills over\n"));
    EXPECT_TRUE(Files::read(file + ".1").value_or("").endsWith("  fits\n"));
    EXPECT_EQ(modeOf(file), 0600u);
    // The next rotation replaces the older file.
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write(filler + filler);
    }
    PhoneTalk::trace("again");
    EXPECT_EQ(Files::read(file).value_or(""), QByteArray("2026-03-02 09:00:00.000  again\n"));
    // The older file now holds what was current a moment ago; the one ending in "fits" has been
    // replaced.
    EXPECT_TRUE(Files::read(file + ".1").value_or("").contains("spills over"));
}
