// The maker's site and the feedback message: the addresses handed to the
// desktop, with the versions they carry.
#include "settings/Site.h"

#include "app/AppName.h"
#include "app/Flavor.h"
#include "platform/AppInfo.h"
#include "support/FakeAlerts.h"
#include "support/FakeWorkspace.h"
#include "support/TestHome.h"

#include <QJsonObject>
#include <QSysInfo>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace {

// Sets the app's bundle values for one scope. The destructor clears them instead of putting
// earlier ones back, so two of these must not overlap: the first to go would clear the values for
// both.
struct Bundle {
    explicit Bundle(const QJsonObject& props) { AppInfo::setForTesting(props); }
    ~Bundle() { AppInfo::setForTesting(std::nullopt); }
};

}  // namespace

TEST(Site, OpenJoinsTheRootAndThePathAsText)
{
    // Made before any link is opened: it records the links in order in place of the desktop.
    FakeWorkspace workspace;
    Site::open(QString());
    Site::open("help/");
    Site::open("help/#shortcuts");
    Site::open("bad path with %zz");  // not an address: nothing opens
    // Four calls but three links. The count is asserted because the lines below index into the
    // list.
    ASSERT_EQ(workspace.links.size(), 3);
    EXPECT_EQ(workspace.links[0].toString(), Site::root());
    EXPECT_EQ(workspace.links[1].toString(), Site::root() + "help/");
    EXPECT_EQ(workspace.links[2].toString(), Site::root() + "help/#shortcuts");
    // The path is added as plain text, so the root has to bring the slash: without it the last
    // part of the root would run into help/.
    EXPECT_TRUE(Site::root().endsWith('/'));
}

TEST(Site, TheFeedbackPageCarriesTheAppAndSystemVersions)
{
    // Each row pairs bundle values and a system version with the exact query they must give. A
    // null build number shows as a question mark, and missing system numbers are filled with
    // zeros: 12 becomes 12.0.0 and an empty version 0.0.0.
    struct Case {
        const char* name;
        QJsonObject bundle;
        QVersionNumber system;
        const char* query;
    } cases[] = {
        {"a whole bundle on 14.0", {{"CFBundleShortVersionString", "1.4"}, {"CFBundleVersion", "212"}}, {14, 0},
         "app=1.4%20(212)&macos=14.0.0"},
        {"no build number", {{"CFBundleShortVersionString", "1.4"}, {"CFBundleVersion", QJsonValue::Null}}, {15, 3}, "app=1.4%20(?)&macos=15.3.0"},
        {"a system of one number", {{"CFBundleShortVersionString", "2.0"}, {"CFBundleVersion", "9"}}, {12},
         "app=2.0%20(9)&macos=12.0.0"},
        {"an unreadable system", {{"CFBundleShortVersionString", "3.1"}, {"CFBundleVersion", QJsonValue::Null}}, {}, "app=3.1%20(?)&macos=0.0.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Lives for one pass of the loop, so each row starts with the values of the row before
        // cleared.
        Bundle bundle(c.bundle);
        const QUrl url = Site::feedbackPage(c.system);
        ASSERT_TRUE(url.isValid());
        EXPECT_EQ(url.toString(QUrl::RemoveQuery), Site::root() + "feedback/");
        // Compared in encoded form, since a decoded query would hide whether the space travels as
        // %20.
        EXPECT_EQ(url.query(QUrl::FullyEncoded), c.query);
    }
    EXPECT_EQ(Site::threeNumbers(QVersionNumber::fromString("22.04")), "22.4.0");
    EXPECT_EQ(Site::threeNumbers(QVersionNumber::fromString("6.1.2.7")), "6.1.2");

    FakeWorkspace workspace;
    Bundle bundle({{"CFBundleShortVersionString", "1.4"}, {"CFBundleVersion", "212"}});
    Site::feedback();
    ASSERT_EQ(workspace.links.size(), 1);
    // The expected page is worked out from the running system's own version, so the check holds on
    // any machine.
    EXPECT_EQ(workspace.links[0], Site::feedbackPage(QVersionNumber::fromString(QSysInfo::productVersion())));
}

TEST(Feedback, TheMessageGoesToTheEditionsAddressWithTheVersionsUnderASeparator)
{
    for (const char* edition : {"tromble", "tavlin", "ostrilla"}) {
        SCOPED_TRACE(edition);
        // The state left by the previous edition is cleared before the variable changes; the
        // assertion below makes sure the new edition was really taken up.
        TestHome::resetProcessState();
        qputenv("VESK_FLAVOR", edition);
        AppInfo::setForTesting(QJsonObject{{"CFBundleShortVersionString", "1.4"}, {"CFBundleVersion", QJsonValue::Null}});
        ASSERT_EQ(Flavor::current().rawValue(), edition);

        FakeWorkspace workspace;
        Feedback::compose();
        ASSERT_EQ(workspace.links.size(), 1);
        const QUrl url = workspace.links[0];
        EXPECT_EQ(url.scheme(), "mailto");
        // In a mailto link the path is the address. One edition has its own; the other two share
        // the general one.
        EXPECT_EQ(url.path(), QString(edition) == "ostrilla" ? "ostrilla@quindle.example" : "feedback@quindle.example");
        const QUrlQuery query(url);
        // Decoded here, so that the body can be compared with its real line breaks; the encoded
        // form is checked after the loop.
        EXPECT_EQ(query.queryItems(QUrl::FullyDecoded),
                  (QList<std::pair<QString, QString>>{
                      {"subject", AppName::shown() + " feedback"},
                      // The version line's word stays "Tromble" in every edition.
                      {"body", "\n\n\n---\nTromble 1.4 (?)\n" + QSysInfo::prettyProductName() + "\n"}}));
        EXPECT_EQ(url, Feedback::message(QSysInfo::prettyProductName()));
        AppInfo::setForTesting(std::nullopt);
    }
    // The variable belongs to the whole process, so it is removed and the state reset again;
    // otherwise what follows would run under the last edition.
    qunsetenv("VESK_FLAVOR");
    TestHome::resetProcessState();

    // The body's line breaks and spaces travel encoded in the address.
    AppInfo::setForTesting(QJsonObject{{"CFBundleShortVersionString", "1.4"}, {"CFBundleVersion", "212"}});
    // A fixed system name makes the whole ending predictable. Line breaks become %0A and spaces
    // %20, while the slash and the parentheses stay as they are.
    const QString encoded = Feedback::message("Debian GNU/Linux 12 (bookworm)").toString(QUrl::FullyEncoded);
    EXPECT_TRUE(encoded.endsWith("&body=%0A%0A%0A---%0ATromble%201.4%20(212)%0ADebian%20GNU/Linux%2012%20(bookworm)%0A"))
        << encoded.toStdString();
    AppInfo::setForTesting(std::nullopt);
}

// With no program to open the link, Send Feedback… says where to write, and logs it.
TEST(Feedback, NoProgramToOpenTheLinkIsSaidAndLogged)
{
    FakeAlerts alerts;
    FakeWorkspace workspace;
    // Makes the fake desktop refuse links, which is what sends both calls down their failure path.
    workspace.opensLinks = false;
    Feedback::compose();
    Site::feedback();
    // The alerts are kept in the order of the calls, so the mail's comes first and the page's
    // second.
    ASSERT_EQ(alerts.shown().size(), 2);
    EXPECT_EQ(alerts.shown()[0].message, "Nothing here opens a mail for feedback");
    EXPECT_TRUE(alerts.shown()[0].informative.contains(Feedback::address()));
    EXPECT_EQ(alerts.shown()[1].message, "Nothing here opens the feedback page");
    EXPECT_TRUE(alerts.shown()[1].informative.contains("https://quindle.example/feedback/"));
    const QString log = TestHome::readLog();
    // The space in front and the line break at the end tie the match to the end of a log line,
    // whatever stands before it.
    EXPECT_TRUE(log.contains(" feedback: nothing opened mailto links; a mail for feedback\n")) << log.toStdString();
    EXPECT_TRUE(log.contains(" feedback: nothing opened https links; the feedback page\n")) << log.toStdString();
}
