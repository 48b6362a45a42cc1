#pragma once
#include <QString>
#include <QStringList>
#include <optional>

// The fixed texts of a call: prompts and notes for the engine (verbatim), the
// problems shown to the user and the sample call.
namespace CallTexts {

// The one-to-one prompt after the chat's context, for the one on the line.
QString prompt(const QString& name);
// A member's part of a group prompt, after the chat's context.
QString groupPrompt(const QString& name, const QStringList& others);
QString spokenStyle();

QString openingNote(const QString& greeting);
QString groupOpeningNote(const QString& greeting);
QString cutNote(const QString& heard);
QString offerNote();
QString turnNote();

// What the turn's picture is: none without camera or screen; the shared screen
// wins over the camera. `window` is the shared window's title, none for the display.
std::optional<QString> frameNote(bool camera, bool screen, const std::optional<QString>& window);

QString notAllowed();
QString noMicrophone();
QString micDidNotStart(const QString& why);
QString noRecognizer();
QString sampleSaid();
const QStringList& sampleNames();

}  // namespace CallTexts
