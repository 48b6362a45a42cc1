#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The plain rules of a voice call, free of timers, sound and engines: when a
// turn ends, how loud the room is, how much of an answer was heard, how the
// other side says hello, which voice a group member gets, and how a reply
// passes or hands the floor on.
namespace CallRules {

// The words after which the user is still thinking.
const QStringList& openWords();
// The text ends on a comma, an ellipsis or a dash, or on a word that leaves the sentence open.
bool midThought(const QString& text);
// Seconds of quiet that end a turn after these words: 2.0 mid-thought, 0.6
// after ".", "?" or "!", else 0.9.
double pause(const QString& text);
// Words as the turn log counts them: pieces between spaces.
int wordCount(const QString& text);

// The room's noise floor, the loudest voice of the turn and the smoothed level
// of the user, moved by one microphone level.
struct Levels {
    float floor = 0.02f;
    float peak = 0;
    float yourLevel = 0;
};
// Whether the level is the user's voice (well above the room).
bool hear(Levels& levels, float x);

// The first `fraction` of an answer, cut back to a word boundary and trimmed
// of blanks and punctuation; 0.999 or more gives the whole answer.
QString trim(const QString& text, double fraction);

// The five opening questions; the last depends on the hour (`PhoneTalk::hourQuestion`).
QStringList openingQuestions(int hour);
// "Hi"/"Hey" and the first name of the account's full name, when it has one.
QString salutation(bool hey, const QString& fullName);
// Who is on the line: empty for the assistant's own chat, " <first word> here,"
// for one member, " <host> here, with A, B and C." for a group.
QString introduction(const QString& name);
QString groupIntroduction(const QString& host, const QStringList& others);
// The greeting: salutation, comma, introduction, a space and the question.
QString greeting(const QString& salutation, const QString& introduction, const QString& question);

// The voice of a group member without one of its own: the known voices but the
// one in use (or the first), taken by the member's place in the group.
QString rotatedVoice(const QStringList& voices, const QString& inUse, int position);

// A reply that passes the turn: "[pass]" first, in any case, after blanks.
bool passes(const QString& text);
// Takes every end-of-call marker out of a phrase; whether there was one.
bool takeEndMark(QString& phrase);
// Spaces and tabs off both ends, line breaks kept.
QString trimHorizontal(const QString& text);
// Whether the lower-cased reply names `name` after an "@", with no letter or
// digit right after it ("@al" is not in "@alice").
bool addresses(const QString& reply, const QString& name);

}  // namespace CallRules
