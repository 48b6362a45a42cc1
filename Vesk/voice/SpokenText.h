#pragma once
#include <QString>
#include <QStringView>
#include <functional>
#include <optional>

// The streamed answer of a live session not yet handed over, cut into pieces
// that can be spoken at once: an early first phrase when asked for, whole
// sentences, and at the end of a turn (or before a tool call) the rest.
class SpokenText {
public:
    using HandOver = std::function<void(const QString& piece, const QString& turn)>;

    QString text;                 // streamed text not handed over yet
    std::optional<QString> turn;  // the streaming turn
    bool muted = false;           // cut off by the user: drop, never speak
    bool firstPhrase = false;     // the owner wants an early first phrase
    bool spokeFirst = false;      // a phrase or sentence of this turn went out

    // Hands every complete piece over; with `final` also the rest, emptying `text`.
    // Stops as soon as a hand-over mutes the turn.
    void flush(bool final, const HandOver& handOver);

    // Where a short first phrase ends (after ",", ";" or ":" that follows at
    // least two whole words and precedes white space), as an index into `text`.
    static std::optional<qsizetype> phraseEnd(QStringView text);
    // Where the first complete sentence ends: after a line feed, or after ".",
    // "!" or "?" followed by white space. No abbreviation list: "Dr. " ends one.
    static std::optional<qsizetype> sentenceEnd(QStringView text);
};
