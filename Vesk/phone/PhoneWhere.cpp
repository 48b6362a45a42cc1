/*
 * Words a phone's location report as a note, decides when a place is due for a new lookup, joins
 * place names, and judges whether a heard sentence breaks off. The functions keep no changing
 * state: time, units and the last lookup come in as arguments, and `usUnits` alone reads a
 * setting, Qt's default locale.
 */
#include "phone/PhoneWhere.h"

#include <QGeoCoordinate>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <algorithm>

namespace PhoneTalk {

namespace {

constexpr double stillBelow = 0.5;  // metres per second
constexpr double toMph = 2.23694;
constexpr double toKmh = 3.6;
// Bounds for numbers that end up in text, so no report can make a note absurd.
constexpr double largestAccuracy = 1'000'000;

}  // namespace

bool usUnits()
{
    // The British imperial system is a separate value in Qt, so it does not count as US units.
    return QLocale().measurementSystem() == QLocale::ImperialUSSystem;
}

std::optional<QString> whereNote(const std::optional<Where>& where, const QDateTime& now, bool usUnits)
{
    if (!where) return std::nullopt;
    // A report stamped later than `now`, as when the phone's clock runs ahead, counts as age 0.
    const double age = std::max<qint64>(0, where->at.msecsTo(now)) / 1000.0;
    if (age >= noteSeconds) return std::nullopt;

    QString text = QStringLiteral("Where the user is, from their phone (more exact than any location given earlier, which is their computer's; ");
    // Minutes are cut, not rounded: an age of 179 s, if past `justNowSeconds`, reads "2 min".
    text += age < justNowSeconds ? QStringLiteral("measured just now")
                                 : QStringLiteral("measured %1 min ago, and they haven't moved 200 m since").arg(int(age / 60));
    text += QStringLiteral("): ");
    if (where->place) text += *where->place + QStringLiteral(", ");
    // Five decimals are steps of about a metre in latitude.
    text += QString::asprintf("%.5f, %.5f (within about %.0f m)", where->lat, where->lon,
                              std::clamp(where->accuracy, 0.0, largestAccuracy));
    if (where->speed) {
        // Exactly 0.5 m/s already counts as moving: 1.8 km/h, shown as 2. A heading is given in
        // the moving case alone.
        if (*where->speed < stillBelow) {
            text += QStringLiteral(", not moving");
        } else {
            text += usUnits ? QString::asprintf(", moving at %.0f mph", *where->speed * toMph)
                            : QString::asprintf(", moving at %.0f km/h", *where->speed * toKmh);
            if (where->heading) text += QString::asprintf(", heading %.0f", *where->heading) + QChar(0x00B0);
        }
    }
    text += QStringLiteral(". If they're moving fast, they may be driving: keep it short and never ask them to look at anything.");
    text += QString::asprintf(" For nearby and travel_time, pass near / from_ as \"%.5f,%.5f\" (not \"here\", which is the computer's location).",
                              where->lat, where->lon);
    return text;
}

bool lookupDue(const std::optional<Lookup>& last, double lat, double lon, const QDateTime& now)
{
    if (!last) return true;
    const bool recent = last->when.msecsTo(now) < 60'000;
    const bool near = QGeoCoordinate(last->lat, last->lon).distanceTo(QGeoCoordinate(lat, lon)) < 200;
    // Both must hold to skip a lookup: 30 s and 50 m after the last one gives false, while 30 s
    // and 250 m, or 90 s and 50 m, gives true.
    return !(recent && near);
}

std::optional<QString> placeText(const QList<PlaceNamer::Placemark>& placemarks)
{
    if (placemarks.isEmpty()) return std::nullopt;
    const PlaceNamer::Placemark& first = placemarks.first();
    QStringList names;
    // Goes from narrow to wide and drops repeats: "Soho", "Soho", "London", "England" gives "Soho,
    // London, England".
    for (const std::optional<QString>& name : {first.name, first.subLocality, first.locality, first.administrativeArea})
        if (name && !name->isEmpty() && !names.contains(*name)) names << *name;
    if (names.isEmpty()) return std::nullopt;
    return names.join(QStringLiteral(", "));
}

bool midThought(const QString& text)
{
    static const QSet<QString> openWords{
        QStringLiteral("and"),  QStringLiteral("but"),  QStringLiteral("so"),    QStringLiteral("or"),
        QStringLiteral("because"), QStringLiteral("then"), QStringLiteral("um"), QStringLiteral("uh"),
        QStringLiteral("like"), QStringLiteral("the"),  QStringLiteral("a"),     QStringLiteral("an"),
        QStringLiteral("to"),   QStringLiteral("of"),   QStringLiteral("with"),  QStringLiteral("that"),
        QStringLiteral("if"),   QStringLiteral("when"), QStringLiteral("which"), QStringLiteral("my"),
        QStringLiteral("i'm"),  QStringLiteral("is"),   QStringLiteral("was"),   QStringLiteral("for"),
    };
    const QString said = text.trimmed().toLower();
    // Tested before the closers, because "so..." also ends in a full stop and would otherwise
    // count as finished.
    if (said.endsWith(u',') || said.endsWith(QLatin1String("...")) || said.endsWith(QChar(0x2026)) || said.endsWith(u'-'))
        return true;
    if (said.isEmpty()) return false;
    // The code points are the full stop, question mark and exclamation mark of Chinese and
    // Japanese text.
    static const QString closers = QStringLiteral("?.!") + QChar(0x3002) + QChar(0xFF1F) + QChar(0xFF01);
    if (closers.contains(said.back())) return false;
    const QStringList pieces = said.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    // Punctuation is stripped from the ends alone, so "(and" matches "and" while "i'm" keeps its
    // apostrophe. A last piece made of punctuation ends up empty and matches nothing.
    QString last = pieces.isEmpty() ? QString() : pieces.last();
    while (!last.isEmpty() && last.front().isPunct()) last.remove(0, 1);
    while (!last.isEmpty() && last.back().isPunct()) last.chop(1);
    return openWords.contains(last);
}

}  // namespace PhoneTalk
