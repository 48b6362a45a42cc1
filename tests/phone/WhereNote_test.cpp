// The call's plain rules: the location note, the place lookup's throttle and
// name, the mid-thought test, and the fixed texts of a call.
#include "phone/PhoneCallTexts.h"
#include "phone/PhoneWhere.h"

#include <QLocale>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace PhoneTalk;

namespace {

// These rules are plain functions: the time, the position and the unit system are passed in, so
// the tests need no clock, phone or network. The location note is checked as a complete text, put
// together from the fixed head and tail below with the age, place, coordinates and motion between
// them. The remaining tests cover when a place is looked up again, how its name is built, whether
// a speaker seems to have finished, and what is said at the start of a call or after a failure.
const QDateTime now(QDate(2026, 3, 2), QTime(14, 0), QTimeZone::utc());
// Ends inside an open bracket, which the age text and "): " then complete.
const QString noteHead = "Where the user is, from their phone (more exact than any location given earlier, which is their computer's; ";
const QString tail = ". If they're moving fast, they may be driving: keep it short and never ask them to look at anything."
                     " For nearby and travel_time, pass near / from_ as \"48.85661,2.35222\" (not \"here\", which is the computer's location).";

// Speed, heading and place stay unset. The digits are longer than the note shows: 48.856613 is
// written as 48.85661, and an accuracy of 12.4 as 12 m.
Where fix(int secondsAgo)
{
    Where w;
    w.lat = 48.856613;
    w.lon = 2.352222;
    w.accuracy = 12.4;
    w.at = now.addSecs(-secondsAgo);
    return w;
}

}  // namespace

TEST(WhereNote, AgeTextAndCutOff)
{
    // The cases sit on both sides of each limit. Below 120 seconds counts as just now; after that
    // whole minutes are rounded down, so 899 seconds is 14. From 900 on the position is too old
    // and there is no note at all.
    struct Case {
        int ago;
        std::optional<QString> age;
    } cases[] = {
        {0, "measured just now"},
        {119, "measured just now"},
        {120, "measured 2 min ago, and they haven't moved 200 m since"},
        {300, "measured 5 min ago, and they haven't moved 200 m since"},
        {899, "measured 14 min ago, and they haven't moved 200 m since"},
        {900, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto note = whereNote(fix(c.ago), now, false);
        if (!c.age) {
            EXPECT_FALSE(note) << c.ago;
            continue;
        }
        ASSERT_TRUE(note) << c.ago;
        EXPECT_EQ(*note, noteHead + *c.age + "): 48.85661, 2.35222 (within about 12 m)" + tail) << c.ago;
    }
    EXPECT_FALSE(whereNote(std::nullopt, now, false));
}

TEST(WhereNote, SpeedHeadingPlaceAndUnits)
{
    // Speed is in metres per second: 10 is 36 km/h, or 22.4 mph shown as 22. At 0.4 the user
    // counts as standing still and the heading is dropped. Without a speed nothing is said about
    // motion, even when a heading is known.
    struct Case {
        std::optional<double> speed;
        std::optional<double> heading;
        bool us;
        QString motion;
    } cases[] = {
        {0.4, 90, false, ", not moving"},
        {0.4, 90, true, ", not moving"},
        {10, std::nullopt, true, ", moving at 22 mph"},
        {10, std::nullopt, false, ", moving at 36 km/h"},
        {10, 271.6, false, ", moving at 36 km/h, heading 272\u00B0"},
        {std::nullopt, 90, true, ""},
    };
    for (const Case& c : cases) {
        Where w = fix(10);
        w.speed = c.speed;
        w.heading = c.heading;
        w.place = "Rue de Rivoli, Paris";
        EXPECT_EQ(whereNote(w, now, c.us).value_or(""),
                  noteHead + "measured just now): Rue de Rivoli, Paris, 48.85661, 2.35222 (within about 12 m)" + c.motion + tail);
    }
}

TEST(WhereNote, NumbersIgnoreTheLocaleAndStayBounded)
{
    const QLocale before;
    // German writes a comma for the decimal point, which would turn "48.85661, 2.35222" into
    // something unreadable as coordinates.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Where w = fix(10);
    // Far beyond any integer type; the note caps it at 1000000 m.
    w.accuracy = 1e300;
    const QString note = whereNote(w, now, false).value_or("");
    QLocale::setDefault(before);
    EXPECT_TRUE(note.contains("48.85661, 2.35222 (within about 1000000 m)")) << note.toStdString();
}

TEST(WhereNote, UnitsFollowTheLocale)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_TRUE(usUnits());
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    EXPECT_FALSE(usUnits());
    // The default locale belongs to the whole process, so it is put back for the tests that
    // follow.
    QLocale::setDefault(before);
}

TEST(WhereNote, LookupThrottle)
{
    const std::optional<Lookup> last = Lookup{48.8566, 2.3522, now};
    // 50 m north of the last lookup.
    const double north50 = 48.8566 + 50.0 / 111'195.0;
    EXPECT_TRUE(lookupDue(std::nullopt, 1, 2, now));
    // 50 m after 30 seconds is too near and too soon. Either condition alone is enough to change
    // that: the same 50 m is due from exactly 60 seconds on, and 250 m is due after 30.
    EXPECT_FALSE(lookupDue(last, north50, 2.3522, now.addSecs(30)));
    EXPECT_TRUE(lookupDue(last, north50, 2.3522, now.addSecs(70)));
    EXPECT_TRUE(lookupDue(last, north50, 2.3522, now.addSecs(60)));
    EXPECT_TRUE(lookupDue(last, 48.8566 + 250.0 / 111'195.0, 2.3522, now.addSecs(30)));
}

TEST(WhereNote, PlaceTextDropsAbsentAndRepeatedNames)
{
    using P = PlaceNamer::Placemark;
    // An empty list and a placemark without names both give no text, rather than an empty one.
    EXPECT_EQ(placeText({}), std::nullopt);
    EXPECT_EQ(placeText({P{}}), std::nullopt);
    // The first placemark is used and "Other" is ignored. A name that repeats is said once, and an
    // empty one, as in the next case, is treated like a missing one.
    EXPECT_EQ(placeText({P{"Lyon", std::nullopt, "Lyon", "Auvergne-Rh\u00F4ne-Alpes"}, P{"Other", {}, {}, {}}}),
              "Lyon, Auvergne-Rh\u00F4ne-Alpes");
    EXPECT_EQ(placeText({P{"12 Rue X", "Croix-Rousse", "Lyon", ""}}), "12 Rue X, Croix-Rousse, Lyon");
}

TEST(WhereNote, MidThought)
{
    // A sentence is open when it ends in a comma, dash or ellipsis, or in a word that expects
    // more, such as "and" or "so". Case, outer spaces and a closing bracket don't matter. A full
    // stop, question mark or exclamation mark closes it even after "and", in the full-width forms
    // too, and so does an ordinary last word without any mark.
    struct Case {
        const char* text;
        bool open;
    } cases[] = {
        {"I was thinking so", true},
        {"and I'm", true},
        {"  What about THE  \n", true},
        {"I went,", true},
        {"I went...", true},
        {"I went\u2026", true},
        {"I went -", true},
        {"well (and)", true},
        {"I went to the store.", false},
        {"and?", false},
        {"and!", false},
        {"and\u3002", false},
        {"and\uFF1F", false},
        {"", false},
        {"   ", false},
        {"I went to the store", false},
    };
    for (const Case& c : cases) EXPECT_EQ(midThought(QString::fromUtf8(c.text)), c.open) << c.text;
}

TEST(CallTexts, FixedTextsHaveTheirLengths)
{
    // Any edit to these texts changes their length, so the numbers have to be updated with them.
    EXPECT_EQ(PhoneCallTexts::launchPrompt().size(), 875);
    EXPECT_EQ(PhoneCallTexts::turnNote().size(), 963);
    // The run of spaces is part of the text and is expected to stay.
    EXPECT_TRUE(PhoneCallTexts::launchPrompt().contains("thanks\"),         say a short goodbye"));
}

TEST(CallTexts, Greetings)
{
    // The hour's question is the voice calls' own (tested with them).
    EXPECT_EQ(PhoneCallTexts::firstName("  Anna  Lee "), "Anna");
    EXPECT_EQ(PhoneCallTexts::firstName("Cher"), "Cher");
    EXPECT_EQ(PhoneCallTexts::firstName("  "), "");
    EXPECT_EQ(PhoneCallTexts::greeting("Hey", "Anna", "what's up?"), "Hey Anna, what's up?");
    // Without a name the space before it goes too, so the comma follows the greeting directly.
    EXPECT_EQ(PhoneCallTexts::greeting("Hi", "", "what's up?"), "Hi, what's up?");
}

TEST(CallTexts, ApologyCutOffAndFailure)
{
    EXPECT_EQ(PhoneCallTexts::apology(std::nullopt), "Sorry, that didn't work.");
    EXPECT_EQ(PhoneCallTexts::apology(QString("rate limited")), "Sorry, that didn't work. Claude said: rate limited");
    // When nothing was heard, the note says so in its own words instead of quoting an empty text.
    EXPECT_EQ(PhoneCallTexts::cutOff(""),
              "The user cut off your last reply before hearing any of it. Nothing after that reached them, so don't "
              "assume they know it; answer what they say now.");
    EXPECT_EQ(PhoneCallTexts::cutOff("One. Two."),
              "The user cut off your last reply. They heard only this much: \"One. Two.\" Nothing after that reached "
              "them, so don't assume they know it; answer what they say now.");

    using PhoneCallTexts::failure;
    EXPECT_EQ(failure(std::nullopt), std::nullopt);
    EXPECT_EQ(failure(QJsonObject{{"is_error", false}, {"result", "x"}}), std::nullopt);
    // is_error has to be a real boolean; the text "true" doesn't count as a failure.
    EXPECT_EQ(failure(QJsonObject{{"is_error", "true"}, {"result", "x"}}), std::nullopt);
    // A failure without a message gives nothing, so there is no empty quotation to read out.
    EXPECT_EQ(failure(QJsonObject{{"is_error", true}, {"result", ""}}), std::nullopt);
    // The message is cut down to what can be spoken: outer spaces go, and it ends at the middle
    // dot, at the first line break, or after 160 characters.
    EXPECT_EQ(failure(QJsonObject{{"is_error", true}, {"result", " \tOverloaded \u00B7 try later"}}), "Overloaded");
    EXPECT_EQ(failure(QJsonObject{{"is_error", true}, {"result", "First line\nsecond"}}), "First line");
    EXPECT_EQ(failure(QJsonObject{{"is_error", true}, {"result", QString(200, 'x')}}), QString(160, 'x'));
}
