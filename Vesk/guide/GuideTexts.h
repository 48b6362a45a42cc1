#pragma once
#include "guide/GuideControl.h"

#include <QRectF>
#include <QString>
#include <optional>

// What the guide sends its agent besides the picture, and the fixed texts it shows.
namespace GuideTexts {

// The context text: the screen, the app's window and one line per control.
// Every number is cut toward zero to whole points; labels go in unescaped.
QString describe(const QRectF& window, const QRectF& screen, const GuideControls& controls, const QString& appName);

// The request text of one question.
QString request(bool first, const std::optional<QString>& note, bool changed, const QString& goal);

// A whole number of points, cut toward zero (-0.5 is 0, 12.9 is 12).
int points(double value);

inline const QString reading = QStringLiteral("Reading the screen");
inline const QString thinking = QStringLiteral("Thinking");
inline const QString noApp = QStringLiteral("There's no app in front to guide.");
inline const QString noAnswer = QStringLiteral("The guide didn't answer. Try Look again.");
inline const QString noSteps = QStringLiteral("No steps found on this screen.");
inline const QString doneText = QStringLiteral("Done.");
inline const QString allDone = QStringLiteral("All done.");
inline const QString thisApp = QStringLiteral("this app");
// "<program> can't see a window in <app>.", "<program> couldn't start the guide."
QString noWindow(const QString& program, const QString& appName);
QString notStarted(const QString& program);

}  // namespace GuideTexts
