// The calendar and mail permissions, over doubles the test answers and over
// this computer's own services.
#include "settings/MacAccess.h"

#include "app/AppName.h"
#include "support/FakeCalendarAccess.h"
#include "support/FakeMailAccess.h"
#include "support/LogLines.h"
#include "support/TestHome.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {
using Calendar = MacAccess::Calendar;
using Answer = MailAccess::Answer;
constexpr int kWaitMacAccess = 30000;  // a bound on events; nothing waits for time to pass

// A function and not a constant, so the program's name is asked for when a test runs. The note
// after a request and the note after a refresh must both read like this.
QString deniedMail()
{
    return "Denied. Turn on your mail program under " + AppName::shown() + " in the desktop's settings → Privacy → Automation";
}
}  // namespace

// The status comes from the double when the object is made; neither a refresh nor a request is
// needed for the label to be right.
TEST(MacAccess, TheCalendarLabelForEachStatus)
{
    struct Case {
        Calendar status;
        QString label;
    };
    const Case cases[] = {
        {Calendar::notDetermined, "Not allowed yet"},
        {Calendar::restricted, "Restricted on this computer"},
        {Calendar::denied, "Denied. Turn on " + AppName::shown() + " in the desktop's settings → Privacy → Calendars"},
        {Calendar::fullAccess, "Allowed"},
        {Calendar::writeOnly, "Add-only. " + AppName::shown() + " needs full access to read events"},
    };
    for (const Case& c : cases) {
        FakeCalendarAccess calendar(c.status);
        FakeMailAccess mail;
        MacAccess access(calendar, mail);
        EXPECT_EQ(access.calendarLabel(), c.label);
        EXPECT_EQ(access.calendar(), c.status);
    }
}

TEST(MacAccess, TheMailRequestShowsAskingThenItsOutcomeAndLogsIt)
{
    struct Case {
        Answer answer;
        QString note;
    };
    const Case cases[] = {
        {Answer::allowed, "Allowed"},
        {Answer::denied, deniedMail()},
        {Answer::unknown, "Couldn't reach a mail program"},
    };
    for (const Case& c : cases) {
        FakeCalendarAccess calendar;
        FakeMailAccess mail;
        MacAccess access(calendar, mail);
        access.requestMail();
        // The note changes as soon as the request is made and stays so until the double delivers
        // an answer.
        EXPECT_EQ(access.mailNote(), "Asking…");
        mail.finish(c.answer);
        EXPECT_EQ(access.mailNote(), c.note);
        const QStringList lines = TestHome::logLines("mail access: ");
        ASSERT_FALSE(lines.isEmpty());
        // Lines from earlier cases remain in the log, so only the last one belongs to this case.
        EXPECT_EQ(lines.last(), "mail access: " + c.note);
    }
}

// The second request is answered first and the first one last. The note follows the order of the
// answers, not the order in which they were asked for.
TEST(MacAccess, OverlappingMailRequestsEndWithTheLastToFinish)
{
    FakeCalendarAccess calendar;
    FakeMailAccess mail;
    MacAccess access(calendar, mail);
    access.requestMail();
    access.requestMail();
    mail.finish(Answer::unknown, 1);
    mail.finish(Answer::allowed, 0);
    EXPECT_EQ(access.mailNote(), "Allowed");
}

// The same object is refreshed four times with different check results, so each step also shows
// what the one before it left behind.
TEST(MacAccess, ARefreshSetsTheNoteOnlyWhenTheCheckDecides)
{
    FakeCalendarAccess calendar(Calendar::notDetermined);
    FakeMailAccess mail;
    MacAccess access(calendar, mail);
    QSignalSpy changed(&access, &MacAccess::changed);

    access.refresh();
    EXPECT_EQ(access.mailNote(), "") << "nothing known yet";
    // An undecided check with an unchanged calendar status emits no signal.
    EXPECT_EQ(changed.size(), 0);

    mail.checked = Answer::allowed;
    // One refresh picks up both changes, the mail check and the calendar status.
    calendar.current = Calendar::fullAccess;
    access.refresh();
    EXPECT_EQ(access.mailNote(), "Allowed");
    EXPECT_EQ(access.calendar(), Calendar::fullAccess);

    mail.checked = Answer::unknown;
    access.refresh();
    EXPECT_EQ(access.mailNote(), "Allowed") << "an undecided check keeps what is known";

    mail.checked = Answer::denied;
    access.refresh();
    EXPECT_EQ(access.mailNote(), deniedMail());
    // All the notes above came from the check alone; no request is left waiting for an answer.
    EXPECT_EQ(mail.pending(), 0) << "a refresh runs no request";
}

// Only a denied status goes to the settings. Add-only access leads to a new request, whose answer
// can raise it to full access.
TEST(MacAccess, TheCalendarRequestAsksOrOpensTheSettingsWhenDenied)
{
    {
        FakeCalendarAccess calendar(Calendar::denied);
        FakeMailAccess mail;
        MacAccess access(calendar, mail);
        access.requestCalendar();
        EXPECT_EQ(calendar.settingsOpened, 1);
        EXPECT_EQ(calendar.requests, 0);
    }
    FakeCalendarAccess calendar(Calendar::writeOnly);
    FakeMailAccess mail;
    MacAccess access(calendar, mail);
    access.requestCalendar();
    EXPECT_EQ(calendar.requests, 1);
    EXPECT_EQ(calendar.settingsOpened, 0);
    EXPECT_EQ(access.calendar(), Calendar::writeOnly) << "nothing changes before the answer";
    // The new status and the log line both appear only when the answer arrives.
    calendar.answer(Calendar::fullAccess);
    EXPECT_EQ(access.calendar(), Calendar::fullAccess);
    EXPECT_EQ(TestHome::logLines("calendar access: "), QStringList{"calendar access: Allowed"});
}

// Uses the shared services in place of the doubles, so the answers arrive through the event loop
// and have to be waited for.
TEST(MacAccess, OnThisComputerTheCalendarIsAllowedAndMailCannotBeReached)
{
    MacAccess access(CalendarAccess::shared(), MailAccess::shared());
    EXPECT_EQ(access.calendar(), Calendar::fullAccess);
    EXPECT_EQ(access.calendarLabel(), "Allowed");
    access.refresh();
    // The check cannot decide here, so the note stays empty until a real request has been made.
    EXPECT_EQ(access.mailNote(), "");

    access.requestMail();
    EXPECT_EQ(access.mailNote(), "Asking…");
    ASSERT_TRUE(QTest::qWaitFor([&] { return access.mailNote() != "Asking…"; }, kWaitMacAccess));
    EXPECT_EQ(access.mailNote(), "Couldn't reach a mail program");
    EXPECT_EQ(TestHome::logLines("mail access: "), QStringList{"mail access: Couldn't reach a mail program"});
    access.refresh();
    EXPECT_EQ(access.mailNote(), "Couldn't reach a mail program") << "a refresh leaves the note";

    access.requestCalendar();
    // The calendar was allowed from the start, so its status cannot show that the request is over.
    // The log line is what the test can wait for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !TestHome::logLines("calendar access: ").isEmpty(); }, kWaitMacAccess));
    EXPECT_EQ(TestHome::logLines("calendar access: "), QStringList{"calendar access: Allowed"});
}
