/*
 * Words a node's times and picks its status colour. Both labels read the clock on each call, so a
 * kept label goes stale.
 */
#include "fleet/FleetNode.h"

#include "app/Palette.h"
#include "app/RelativeDate.h"
#include "base/Time.h"

#include <QGuiApplication>
#include <QPalette>

QString FleetNode::lastLabel() const
{
    if (!last) return QStringLiteral("never");
    return RelativeDate::text(*last, Time::now());
}

QString FleetNode::nextLabel() const
{
    // Comes before the test of next, since a finished mission has no next run and would read
    // "manual".
    if (status == QLatin1String("complete")) return QStringLiteral("complete");
    if (!next) return QStringLiteral("manual");
    const QDateTime now = Time::now();
    if (*next < now) return QStringLiteral("due");
    return RelativeDate::text(*next, now);
}

QColor FleetNode::color(const QString& status)
{
    if (status == QLatin1String("working")) return Palette::working();
    if (status == QLatin1String("waiting")) return QGuiApplication::palette().color(QPalette::Highlight);
    if (status == QLatin1String("error")) return Palette::system(Palette::System::red);
    if (status == QLatin1String("complete")) return Palette::system(Palette::System::green);
    // Covers "idle", "done" and any unknown word.
    return Palette::secondary();
}
