#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// One turn of a session (a prompt and its answer) as the engine's "session"
// prints it. Decoded only.
struct HistoryTurn {
    std::optional<QString> at;
    QString prompt;
    QString answer;
    QStringList images;
    qint64 tools = 0;
    qint64 out = 0;
    qint64 in = 0;
    std::optional<QStringList> also;
    std::optional<bool> working;
    std::optional<QString> uuid;
    std::optional<bool> byClaude;

    bool operator==(const HistoryTurn&) const = default;

    // One JSON object; strict as HistorySession::decode.
    static std::optional<HistoryTurn> decode(const QByteArray& json);
    // One record that does not decode fails the whole list.
    static std::optional<QList<HistoryTurn>> decodeList(const QByteArray& json);

    // `at` (empty when absent) followed by the prompt's first 40 characters.
    QString id() const;
    // The answer, or what stands in for a missing one.
    QString shownAnswer() const;
};

// The first 40 characters (as the user sees them) of a prompt, for ids.
QString promptKey(const QString& prompt);
size_t qHash(const HistoryTurn& turn, size_t seed = 0);
