#pragma once
#include <QString>
#include <QStringView>
#include <functional>
#include <optional>

// The streamed answer of a live session not yet handed over, cut into pieces
// that can be spoken at once: an early first phrase when asked for, whole
// sentences, and at the end of a turn (or before a tool call) the rest.
// Each flush goes on where the one before stopped, so an answer costs what its
// length does, whether it comes in one piece or in many.
class SpokenText {
public:
    using HandOver = std::function<void(const QString& piece, const QString& turn)>;

    std::optional<QString> turn;  // the streaming turn
    bool muted = false;           // cut off by the user: drop, never speak
    bool firstPhrase = false;     // the owner wants an early first phrase
    bool spokeFirst = false;      // a phrase or sentence of this turn went out

    // The streamed text not handed over yet.
    QString text() const { return m_text.mid(m_front); }
    void append(QStringView more);
    void clear();

    // Hands every complete piece over; with `final` also the rest, emptying the text.
    // Stops as soon as a hand-over mutes the turn or changes the text.
    void flush(bool final, const HandOver& handOver);

    // Where a short first phrase ends (after ",", ";" or ":" that follows at
    // least two whole words and precedes white space), as an index into `text`.
    static std::optional<qsizetype> phraseEnd(QStringView text);
    // Where the first complete sentence ends: after a line feed, or after ".",
    // "!" or "?" followed by white space. No abbreviation list: "Dr. " ends one.
    static std::optional<qsizetype> sentenceEnd(QStringView text);

private:
    class Clusters;
    // How far a scan has read: it goes on at `at`, the start of the first
    // character it has not settled (the last one may still grow: an accent, a
    // joined emoji). `fresh` is a character start at or before `at` from which
    // characters can be told apart without looking further back.
    struct Scan {
        qsizetype at = 0;
        qsizetype fresh = 0;
        int words = 0;           // the phrase's words completed before `at`
        bool afterWord = false;  // the character before `at` is not white space
        bool stopped = false;    // the phrase met a sentence mark first: none in this text
    };
    // Where the phrase or the first sentence ends, going on from `scan`; none
    // until more text comes, or (the phrase) when a sentence mark came first.
    static std::optional<qsizetype> phraseScan(QStringView text, qsizetype front, Clusters& clusters, Scan& scan);
    static std::optional<qsizetype> sentenceScan(QStringView text, qsizetype front, Clusters& clusters, Scan& scan);

    void cut(qsizetype end);
    void compact();

    QString m_text;          // what is not handed over starts at m_front
    qsizetype m_front = 0;
    Scan m_phrase;
    Scan m_sentence;
    quint64 m_changes = 0;   // counts appends and clears, so a flush sees a hand-over that changed the text
};
