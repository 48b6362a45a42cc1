#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// One Claude Code session as the engine's "history" prints it. Decoded only.
struct HistorySession {
    struct Tokens {
        qint64 in = 0;
        qint64 out = 0;
        qint64 cacheWrite = 0;  // "cache_write"
        qint64 cacheRead = 0;   // "cache_read"
        bool operator==(const Tokens&) const = default;
    };

    QString id;
    QString path;
    QString project;
    QString title;
    QString first;
    qint64 prompts = 0;
    qint64 images = 0;
    qint64 requests = 0;
    Tokens tokens;
    std::optional<QString> start;
    std::optional<QString> end;
    std::optional<bool> headless;
    std::optional<bool> archived;
    std::optional<bool> inApp;
    std::optional<QString> appTitle;
    std::optional<QStringList> parts;
    std::optional<QString> account;
    std::optional<bool> here;
    std::optional<bool> fork;
    std::optional<bool> byClaude;

    bool operator==(const HistorySession&) const = default;

    // One JSON object. A required key missing, null or of the wrong type, or an
    // optional one of the wrong type, fails the record; so does a key that comes
    // twice with a value of the wrong type in either place.
    static std::optional<HistorySession> decode(const QByteArray& json);
    // One record that does not decode fails the whole list.
    static std::optional<QList<HistorySession>> decodeList(const QByteArray& json);

    // The project's folder name; a worktree under "/.claude/worktrees/" counts
    // as its project.
    QString folder() const;
    // `end` as a date; nothing when absent or unreadable.
    std::optional<QDateTime> date() const;
    // The title the Claude app shows when known, else the session's own.
    QString shownTitle() const { return appTitle.value_or(title); }
    // What "session" reads: `parts` when present, else `path`.
    QStringList transcriptFiles() const { return parts ? *parts : QStringList{path}; }
};

size_t qHash(const HistorySession& session, size_t seed = 0);
