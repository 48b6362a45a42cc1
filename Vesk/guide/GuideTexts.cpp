/*
 * Builds the text that goes to the agent: describe() lays out the screen, the window and the
 * controls, and request() words the question. Coordinates pass through points(), so the numbers in
 * the text are whole and cut the same way throughout.
 */
#include "guide/GuideTexts.h"

#include <QStringList>
#include <cmath>

namespace GuideTexts {

int points(double value)
{
    return int(std::trunc(value));
}

namespace {

// A rectangle at 400.7, 200 of 500 by 40 reads "400,200 size 500x40".
QString at(const QRectF& r)
{
    return QString::number(points(r.x())) + QLatin1Char(',') + QString::number(points(r.y())) + QStringLiteral(" size ")
        + QString::number(points(r.width())) + QLatin1Char('x') + QString::number(points(r.height()));
}

}  // namespace

QString describe(const QRectF& window, const QRectF& screen, const GuideControls& controls, const QString& appName)
{
    QString text = QStringLiteral("The picture is the whole screen, at ") + at(screen) + QStringLiteral(".\n");
    text += QStringLiteral("App in front: ") + appName + QStringLiteral(". Its window at ") + at(window) + QStringLiteral(".\n");
    text += QStringLiteral("Controls (number, role, label, position in points from the top-left of the main screen): "
                           "the app's window and menu bar, then the Dock's icons (dockitem) and the menu bar's icons "
                           "(menuextra, with the app they belong to):\n");
    QStringList lines;
    // A line reads like: 7. textfield "Search" at 400,200 size 500x40. The number is the control's
    // own `n`, not its place in the list.
    for (const GuideControl& c : controls)
        lines << QString::number(c.n) + QStringLiteral(". ") + c.role + QLatin1Char(' ') + QLatin1Char('"') + c.label
                     + QLatin1Char('"') + QStringLiteral(" at ") + at(c.frame);
    return text + lines.join(QLatin1Char('\n'));
}

QString request(bool first, const std::optional<QString>& note, bool changed, const QString& goal)
{
    // Starts with a full stop because it is joined straight onto the goal.
    const QString now = QStringLiteral(". What are the steps on the screen now?");
    // The order of the cases sets what wins: a first question ignores `changed`, and later a note
    // comes before `changed`. With neither, the text says the steps were done.
    if (first) {
        if (note) return QStringLiteral("Goal: ") + goal + QStringLiteral(". More from me: ") + *note;
        return QStringLiteral("Goal: ") + goal;
    }
    if (note) return QStringLiteral("Not quite. ") + *note + QStringLiteral(". Goal: ") + goal + now;
    if (changed) return QStringLiteral("The screen changed. Goal: ") + goal + now;
    return QStringLiteral("I did those steps. Goal: ") + goal + now;
}

QString noWindow(const QString& program, const QString& appName)
{
    return program + QStringLiteral(" can't see a window in ") + appName + QLatin1Char('.');
}

QString notStarted(const QString& program)
{
    return program + QStringLiteral(" couldn't start the guide.");
}

}  // namespace GuideTexts
