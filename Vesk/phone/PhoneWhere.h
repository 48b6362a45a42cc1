#pragma once
#include "platform/PlaceNamer.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// The phone's location as the phone reported it during a call, and the plain
// rules around it: the note for the prompt, when a place name is looked up.
namespace PhoneTalk {

struct Where {
    double lat = 0;
    double lon = 0;
    double accuracy = 0;               // metres; 0 when the phone gave none
    std::optional<double> speed;       // metres per second
    std::optional<double> heading;     // degrees
    QDateTime at;                      // when the phone measured it, never after it arrived
    std::optional<QString> place;      // found later, carried over to the next fixes
};

// Where and when the place name was last looked up.
struct Lookup {
    double lat = 0;
    double lon = 0;
    QDateTime when;
};

// A fix gives a note for this long, and counts as "just now" for the shorter time.
constexpr int noteSeconds = 900;
constexpr int justNowSeconds = 120;
// Forget the location this long after a report, and after a call ends.
constexpr int keepSeconds = 1800;
constexpr int keepAfterCallSeconds = 900;

// The note that tells the engine where the user is, or nothing for no fix or
// one 900 s old or more. Numbers are written the same in every locale; the
// speed in mph for `usUnits`, else in km/h.
std::optional<QString> whereNote(const std::optional<Where>& where, const QDateTime& now, bool usUnits);
// Whether the user's locale measures in US units.
bool usUnits();

// Whether a new lookup is due for a point: not when the last one is under 60 s
// old and under 200 m away.
bool lookupDue(const std::optional<Lookup>& last, double lat, double lon, const QDateTime& now);
// The first placemark's name, sub-locality, locality and area, the absent and
// repeated ones left out, joined with ", "; nothing when none is left.
std::optional<QString> placeText(const QList<PlaceNamer::Placemark>& placemarks);

// Whether the words break off mid-thought ("and", "so", "I'm" last, or a
// trailing comma, ellipsis or hyphen); a text ending in ".", "?" or "!" does not.
bool midThought(const QString& text);

}  // namespace PhoneTalk
