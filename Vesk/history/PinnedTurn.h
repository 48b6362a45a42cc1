#pragma once
#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <optional>

// A prompt and answer the user pinned, kept in "history/pins.json" with its own
// copy of the texts so it shows without its session.
struct PinnedTurn {
    QString session;
    QString sessionTitle;
    std::optional<QString> at;
    QString prompt;
    QString answer;

    bool operator==(const PinnedTurn&) const = default;

    // One JSON object: every key but "at" required, texts.
    static std::optional<PinnedTurn> decode(const QByteArray& json);
    // The same, from where a JsonFast reader stands (Value is JsonFast::Value: a
    // parameter only so that this header need not include the parser's).
    template <typename Value>
    static std::optional<PinnedTurn> read(Value& object);
    QJsonObject encode() const;  // without "at" when there is none
    // session, "|", `at` (empty when absent), then the prompt's first 40 characters.
    QString id() const;
};

size_t qHash(const PinnedTurn& pin, size_t seed = 0);
