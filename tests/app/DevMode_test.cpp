#include "app/DevMode.h"
#include "support/QtPrinting.h"

#include <gtest/gtest.h>

namespace {

int job(const QStringList&, const QStringList&) { return 0; }

// A table of the same shape as the program's: presence and value modes, a port,
// a mode that is not built yet.
QList<DevMode> modes()
{
    auto port = [](const QStringList& values) { return DevMode::isPort(values.first()); };
    return {
        {"--serve", true, 1, port, true, job},
        {"--files", true, 0, {}, true, job},
        {"--later", false, 0, {}, false, {}},
        {"--check", false, 0, {}, false, job},
        {"--pair", true, 2, {}, false, job},
        {"--say", true, 1, {}, false, job},
        {"--adopt", false, 0, {}, false, job},
    };
}

}  // namespace

TEST(DevMode, FirstMatchingModeInTableOrder)
{
    struct Case {
        QStringList arguments;
        const char* mode;  // nullptr: none, the application starts
        QStringList values;
    } cases[] = {
        {{}, nullptr, {}},
        {{"--adopt"}, "--adopt", {}},
        {{"-x", "--adopt", "-y"}, "--adopt", {}},
        // Exact, case-sensitive, whole arguments.
        {{"--Adopt", "--adopt=1", "adopt", "--adop"}, nullptr, {}},
        // Order of the table, not of the command line.
        {{"--adopt", "--say", "hello"}, "--say", {"hello"}},
        {{"--adopt", "--say"}, "--adopt", {}},
        // A value mode takes every argument after its first occurrence, whatever it is.
        {{"--say", "--adopt", "--say", "x"}, "--say", {"--adopt", "--say", "x"}},
        {{"--pair", "a"}, nullptr, {}},
        {{"--pair", "a", "b", "c"}, "--pair", {"a", "b", "c"}},
        {{"--files"}, "--files", {}},
        {{"--check", "--files", "a.wav"}, "--files", {"a.wav"}},
        // A bad port skips the mode; the next one is tried.
        {{"--serve", "8787"}, "--serve", {"8787"}},
        {{"--serve", "80x", "--check"}, "--check", {}},
        {{"--serve", "65536", "--check"}, "--check", {}},
        {{"--serve"}, nullptr, {}},
        {{"--serve", "--check", "7"}, "--check", {}},
        // A mode that is not built yet matches like any other; its caller says so.
        {{"--later"}, "--later", {}},
        {{"--later", "--adopt"}, "--later", {}},
    };
    const QList<DevMode> table = modes();
    for (const Case& c : cases) {
        const auto match = DevMode::pick(table, c.arguments);
        const std::string where = c.arguments.join(' ').toStdString();
        if (!c.mode) {
            EXPECT_FALSE(match) << where << " picked " << match->mode->flag.toStdString();
            continue;
        }
        ASSERT_TRUE(match) << where;
        EXPECT_EQ(match->mode->flag, c.mode) << where;
        EXPECT_EQ(match->values, c.values) << where;
    }
}

TEST(DevMode, PortIsAWholeNumberUpTo65535)
{
    for (const char* good : {"0", "80", "8787", "65535", "+80", "-0", "00080"}) EXPECT_TRUE(DevMode::isPort(good)) << good;
    for (const char* bad : {"", "-1", "65536", "99999999999999999999", "8o", " 80", "80 ", "+", "0x50", "٨٠"})
        EXPECT_FALSE(DevMode::isPort(QString::fromUtf8(bad))) << bad;
}
