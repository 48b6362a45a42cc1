/*
 * Prepares a clean lens environment for each test and offers helpers that put lens files where the
 * store looks for them. A class that overrides SetUp calls this one first, so that its own files
 * are added after the reset.
 */
#pragma once
// Lenses on real folders: a built-in set of the test's own and the data folder
// of the test home, with the clock and the trash standing in.
#include "base/Files.h"
#include "platform/AppInfo.h"
#include "prompts/LensSets.h"
#include "prompts/LensStore.h"
#include "support/FakeClock.h"
#include "support/FakeTrash.h"
#include "support/LogLines.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace LensFixture {

inline QString read(const QString& path)
{
    return QString::fromUtf8(Files::contents(path).value());
}

inline void write(const QString& path, const QString& text)
{
    // Creating the parent folders means that a first lens in a new set also makes the set.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A failed assertion leaves only this helper; the calling test runs on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
}

class Test : public ::testing::Test {
protected:
    QTemporaryDir shipped;
    FakeClock clock{QDateTime(QDate(2026, 3, 10), QTime(9, 0), QTimeZone("Europe/Paris"))};
    FakeTrash bin;
    // Declared after the folder it reads, because members are built in order of declaration.
    LensStore store{shipped.path()};

    void SetUp() override
    {
        QDir(LensStore::userRoot()).removeRecursively();
        // The list of switched-off sets is kept in the shared defaults, so wiping the lens folder
        // does not reset it.
        LensSets::setOff({});
    }
    void TearDown() override { QDir(LensStore::userRoot()).removeRecursively(); }

    QString builtInFile(const QString& file) const { return shipped.path() + u'/' + file; }
    static QString userFile(const QString& set, const QString& file)
    {
        // My lenses has no folder of its own: its files lie directly in the root, beside the
        // folders of the other sets.
        return set == LensStore::mine ? LensStore::userRoot() + u'/' + file : LensStore::userRoot() + u'/' + set + u'/' + file;
    }
    void builtIn(const QString& name, const QString& summary, const QString& body)
    {
        write(builtInFile(name + ".md"), "# " + name + "\n\n> " + summary + "\n\n" + body + "\n");
    }
    void user(const QString& set, const QString& name, const QString& summary, const QString& body)
    {
        write(userFile(set, name + ".md"), "# " + name + "\n\n> " + summary + "\n\n" + body + "\n");
    }
    QStringList triggerList() const
    {
        QStringList out;
        for (const LensStore::Trigger& t : store.triggers()) out << t.abbrev + "=" + t.name;
        return out;
    }
};

}  // namespace LensFixture
