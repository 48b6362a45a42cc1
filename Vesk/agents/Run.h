#pragma once
#include "agents/RunText.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringBuilder>
#include <QStringList>
#include <optional>

// One run folder <agent folder>/runs/<id>/ as loaded by the store. The engine
// writes the folder; apart from the record's eight fields, everything is read
// from the folder when asked, and no reader ever reports an error: a missing,
// unreadable or malformed file answers nothing (or an empty list).
struct Run {
    QString id;        // the folder name; begins with the local start time yyyyMMdd-HHmmss
    QString status;    // "working", "done", "died" or whatever word the engine wrote
    QString question;  // input.md, trimmed
    bool seen = false;

private:
    // Beside `seen`, where the record has room anyway: whether the folder is
    // m_base followed by `id` (nearly always) or m_base alone.
    bool m_nameIsId = false;

public:
    RunText resume;
    RunText sessionID;
    std::optional<QString> kind;

    bool operator==(const Run&) const = default;

    // A tool call of the run and its answer.
    struct LogEntry {
        QString call;    // the tool's short name and its text arguments
        QString result;  // at most 1500 characters
        bool error = false;
        bool operator==(const LogEntry&) const = default;
    };
    // A question this run's agent put to another agent.
    struct Asked {
        QString name;
        QString question;
        QString answer;
        bool operator==(const Asked&) const = default;
    };

    // The start time encoded in the id, in local time.
    std::optional<QDateTime> date() const;
    // result.md cleaned for the screen: say-as marks reduced to their written
    // form, the end-of-call marker removed, runs of blank lines shortened,
    // trimmed, one line feed appended.
    std::optional<QString> result() const;
    // From meta.json.
    std::optional<double> cost() const;
    std::optional<double> seconds() const;
    std::optional<qint64> tokens() const;
    // The trimmed content of the file of that name.
    std::optional<QString> rating() const;
    std::optional<QString> satellite() const;
    std::optional<QString> watchStatus() const;  // the file `watch`
    std::optional<QString> heard() const;
    std::optional<QString> mode() const;
    // input.png, when it exists.
    std::optional<QString> image() const;
    // The last 600 characters of stderr.txt, trimmed.
    std::optional<QString> errorText() const;
    // A mission report: kind "pull", "report" or "check".
    bool isReport() const;

    // From events.jsonl, read anew at every call.
    QStringList steps() const;
    QList<LogEntry> log() const;
    QList<Asked> asked() const;
    // The file `model`, else the model of the event log's first line.
    std::optional<QString> model() const;
    // The complete events among the last `maxBytes` bytes of events.jsonl, in
    // file order. When the cut falls inside a line (or inside a character), that
    // line is skipped, not the whole tail.
    QList<QJsonObject> tailEvents(qint64 maxBytes) const;

    // The run folder. Tens of thousands of runs are held at once, so each keeps
    // its folder as strings others share: the agent's runs folder with its
    // closing slash and, when the folder's name is the id (nearly always), the
    // id itself; else the whole folder.
    QString dir() const
    {
        if (m_nameIsId) return m_base % id;
        return m_base;
    }
    void setDir(const QString& dir);
    void setDir(const QString& runsFolderSlash, const QString& name)
    {
        m_nameIsId = name == id;
        m_base = m_nameIsId ? runsFolderSlash : runsFolderSlash + name;
    }

    // The string the folder is made of besides the id (the runs folder with its slash,
    // or the whole folder): shared by every run of the folder, so a table keyed by it
    // and the id costs no string of its own.
    const QString& folderBase() const { return m_base; }

    QString file(const QString& name) const
    {
        if (m_nameIsId) return m_base % id % QLatin1Char('/') % name;
        return m_base % QLatin1Char('/') % name;
    }

private:
    QString m_base;  // the runs folder with its slash, or the whole folder
};

size_t qHash(const Run& run, size_t seed = 0);
size_t qHash(const Run::LogEntry& entry, size_t seed = 0);
size_t qHash(const Run::Asked& asked, size_t seed = 0);

namespace RunFiles {
// How many run-folder files the readers here have read so far (tests, benchmarks).
qint64 reads();
// Counts a read made through a buffer of the reader's own (RunReader).
void countRead();
// A small run-folder file as UTF-8; nothing when missing, unreadable or not UTF-8.
std::optional<QString> text(const QString& path);
// The same, trimmed of white space and line breaks.
std::optional<QString> word(const QString& path);
// word(), kept while the file's stamp stays the same: for the small files views
// ask for again on every redraw (a rating, a meeting's agenda).
std::optional<QString> settledWord(const QString& path);
}  // namespace RunFiles
