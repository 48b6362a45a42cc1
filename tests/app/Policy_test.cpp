/*
 * Writes system and user policy files and checks how they are chosen, parsed, logged and applied
 * to features. A usable system file wins and is enforced; otherwise the user file applies as a
 * trial. Policy::load() reads the files at each call, while Policy::shared() keeps its first
 * result until the process state is reset.
 */
#include "base/Files.h"
#include "app/Features.h"
#include "app/Policy.h"
#include "support/TestHome.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {
// Resets before setting the flavor, so that nothing kept from an earlier test hides the new flavor
// or the files written next.
void policyStartAs(const char* flavor)
{
    TestHome::resetProcessState();
    qputenv("VESK_FLAVOR", flavor);
}

QSet<QString> policyIds(std::initializer_list<const char*> list)
{
    QSet<QString> s;
    for (const char* i : list) s << i;
    return s;
}
}  // namespace

TEST(Policy, SystemFileWinsAndIsLogged)
{
    policyStartAs("tromble");
    Files::writeAtomic(Policy::systemPath(), R"({"disable": ["voice", "nosuch", "chat"], "deny_tools": ["Bash"], "message": "IT says no"})");
    Files::writeAtomic(Policy::userPath(), R"({"disable": ["lenses"]})");
    const Policy& p = Policy::shared();
    EXPECT_TRUE(p.enforced);
    EXPECT_EQ(p.source, Policy::systemPath());
    EXPECT_EQ(p.deniedTools, QStringList{"Bash"});
    EXPECT_EQ(p.message, QString("IT says no"));
    EXPECT_FALSE(Features::on(Feature::voice));
    // The system file replaces the user file instead of merging with it, so lenses stays on
    // although the user file disables it.
    EXPECT_TRUE(Features::on(Feature::lenses));
    // The log lists the ids sorted: voice, nosuch, chat in the file come out as chat, nosuch,
    // voice.
    EXPECT_TRUE(TestHome::readLog().contains(" policy: " + Policy::systemPath() + R"( (enforced): off ["chat", "nosuch", "voice"])" + "\n"));

    // Read once: removing the file changes nothing until the next start.
    QFile::remove(Policy::systemPath());
    EXPECT_FALSE(Features::on(Feature::voice));
}

TEST(Policy, FileCases)
{
    // Bad content is treated in two ways. A system file that isn't a JSON object is passed over
    // and the user file applies. An object whose "disable" has the wrong type stays enforced but
    // disables nothing; one wrong entry drops the whole list, so ["voice", 3] leaves voice on.
    struct Case {
        const char* system;  // nullptr: no file
        const char* user;
        bool enforced;
        QSet<QString> disabled;
        const char* logTail;  // nullptr: no policy line
    } cases[] = {
        {"[\"voice\"]", R"({"disable": ["voice"]})", false, policyIds({"voice"}), R"( (trial): off ["voice"])"},
        {"{not json", R"({"disable": []})", false, {}, " (trial): off []"},
        {R"({"disable": "voice"})", nullptr, true, {}, " (enforced): off []"},
        {R"({"disable": ["voice", 3]})", nullptr, true, {}, " (enforced): off []"},
        {nullptr, nullptr, false, {}, nullptr},
    };
    for (const auto& c : cases) {
        policyStartAs("tromble");
        // Files from the round before would still be there, and a null in the table has to mean
        // that there is no file.
        QFile::remove(Policy::systemPath());
        QFile::remove(Policy::userPath());
        if (c.system) Files::writeAtomic(Policy::systemPath(), c.system);
        if (c.user) Files::writeAtomic(Policy::userPath(), c.user);
        const QString before = TestHome::readLog();
        const Policy p = Policy::load();
        EXPECT_EQ(p.enforced, c.enforced) << c.system;
        EXPECT_EQ(p.disabled, c.disabled) << c.system;
        // The log grows from round to round, so only the part that load() added is searched.
        const QString added = TestHome::readLog().mid(before.size());
        if (c.logTail) {
            EXPECT_TRUE(added.contains(c.logTail + QString("\n"))) << added.toStdString();
        } else {
            // An applied file is logged with its absolute path right after "policy: ", so the
            // slash tells such a line from other policy messages.
            EXPECT_FALSE(added.contains("policy: /")) << added.toStdString();
            EXPECT_FALSE(p.source.has_value());
        }
    }
}

TEST(Policy, MalformedFileIsLoggedNotSilentlyDropped)
{
    policyStartAs("tromble");
    Files::writeAtomic(Policy::systemPath(), "{\"disable\": [");
    Policy::load();
    EXPECT_TRUE(TestHome::readLog().contains("policy: ignored " + Policy::systemPath() + ": "));
}
