#pragma once
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

// The fixed texts of a phone call: the session's prompt, the note sent with
// every turn and its additions, the greeting, the apology.
namespace PhoneCallTexts {

// The prompt every phone session starts with (875 characters).
QString launchPrompt();
// The instruction sent with every turn (963 characters).
QString turnNote();
// Added to the note for a turn that was answered with "Mm-hm." at once.
QString backchannelNote();
// What the user heard of a reply they cut off (`heard` empty: none of it).
QString cutOff(const QString& heard);
// The apology for a failed turn, with the engine's own problem when there is one.
QString apology(const std::optional<QString>& problem);
// The engine's short error in a run's meta.json: "result" up to its first "·"
// or line feed, at most 160 characters; nothing unless "is_error" is true and
// "result" a non-empty text.
std::optional<QString> failure(const std::optional<QJsonObject>& meta);

// The greeting's parts.
QStringList hellos();                 // "Hi", "Hey"
QStringList fixedQuestions();         // the five that fit any hour
// The first word of a full name; empty when it has none.
QString firstName(const QString& fullName);
// "<hello>[ <first name>], <question>".
QString greeting(const QString& hello, const QString& first, const QString& question);

}  // namespace PhoneCallTexts
