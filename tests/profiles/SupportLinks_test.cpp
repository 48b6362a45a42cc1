// The support pane as data: its rows, where each leads, and the version text
// made from the bundle's properties.
#include "profiles/SupportLinks.h"
#include "platform/AppInfo.h"
#include "support/QtPrinting.h"

#include <QJsonObject>
#include <gtest/gtest.h>

// Each case swaps in its own bundle properties and reads the text "short (build)". A part that is
// missing or not a string becomes "?", each on its own, so one bad part leaves the other as it is.
TEST(SupportLinks, VersionIsShortThenBuildWithAMarkForWhatIsMissing)
{
    struct Case {
        const char* name;
        QJsonObject properties;
        const char* version;
    };
    // The type decides, not the content: the string "12" is shown as 12, the number 12 gives "?",
    // and an empty string counts as text and leaves empty brackets.
    const QList<Case> cases{
        {"both", {{"CFBundleShortVersionString", "1.4"}, {"CFBundleVersion", "12"}}, "1.4 (12)"},
        {"no build", {{"CFBundleShortVersionString", "1.4"}, {"CFBundleVersion", QJsonValue::Null}}, "1.4 (?)"},
        {"a build that is not text", {{"CFBundleShortVersionString", "1.4"}, {"CFBundleVersion", 12}}, "1.4 (?)"},
        {"an empty build is still text", {{"CFBundleShortVersionString", "2.1"}, {"CFBundleVersion", ""}}, "2.1 ()"},
        {"a short version that is not text", {{"CFBundleShortVersionString", QJsonValue::Null}, {"CFBundleVersion", "57"}},
         "? (57)"},
    };
    for (const Case& c : cases) {
        AppInfo::setForTesting(c.properties);
        EXPECT_EQ(SupportLinks::version(), c.version) << c.name;
    }
    // Takes the test properties away, so the checks below, and later tests in this process, read
    // the build's own.
    AppInfo::setForTesting(std::nullopt);

    // A build from the source tree has its number compiled in, as a release has.
    const QString build = AppInfo::text("CFBundleVersion").value_or(QString());
    bool number = false;
    // `toInt` also fills `number`, so it has to run before the next check. A missing build number
    // becomes an empty string here, which converts to 0 and fails both.
    EXPECT_GT(build.toInt(&number), 0);
    EXPECT_TRUE(number) << build.toStdString();
    EXPECT_EQ(SupportLinks::version(), AppInfo::version() + " (" + build + ")");
}

TEST(SupportLinks, FiveRowsAndWhereEachLeads)
{
    const QList<SupportLinks::Link> links = SupportLinks::links();
    QStringList icons, names;
    for (const SupportLinks::Link& l : links) {
        icons << l.icon;
        names << l.name;
        EXPECT_FALSE(l.shown.isEmpty()) << l.name.toStdString();
        EXPECT_TRUE(SupportLinks::target(l).has_value()) << l.name.toStdString();
    }
    // Pins the order of the rows too, which the indexes below depend on: 2 is Website, 3 Help and
    // 4 Feedback.
    EXPECT_EQ(icons, (QStringList{"at", "person.crop.square", "globe", "questionmark.circle",
                                  "bubble.left.and.text.bubble.right"}));
    EXPECT_EQ(names, (QStringList{"X", "LinkedIn", "Website", "Help", "Feedback"}));
    EXPECT_TRUE(links[3].url.endsWith("/help/"));
    EXPECT_TRUE(links[4].url.endsWith("/feedback/"));
    // Help has to lie under the website's own address, so changing one without the other fails
    // here.
    EXPECT_TRUE(links[3].url.startsWith(links[2].url));
    EXPECT_TRUE(SupportLinks::isFeedback(links[4]));
    EXPECT_FALSE(SupportLinks::isFeedback(links[2]));

    // An address that does not parse leads nowhere.
    for (const char* bad : {"", "not an address", "http://exa mple.com/"})
        EXPECT_FALSE(SupportLinks::target({"globe", "Site", "site", bad}).has_value()) << bad;
    // The counterpart to the bad addresses: a full one comes back with its path intact.
    EXPECT_EQ(SupportLinks::target({"globe", "Site", "site", "https://example.com/a"}), QUrl("https://example.com/a"));
}
