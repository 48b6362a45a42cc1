#pragma once
#include "agents/Run.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QSet>
#include <QString>
#include <optional>

// The words many runs share ("done", "chat", a mission's question, the session
// it resumes), each kept as one string: a reader that keeps them makes no new
// string for a word it has met, so tens of thousands of runs read on a thread
// leave no copies behind for the heap to hold. Not shared between threads.
class RunWords {
public:
    const QString* find(QByteArrayView bytes) const;
    void add(QByteArrayView bytes, const QString& text);
    // The same for words runs keep as UTF-8 (RunText): the bytes met before, or these kept.
    QByteArray bytes(const QByteArray& bytes);

private:
    // Few and short: a run's unique texts (its session) would only fill it.
    static constexpr qsizetype kLongest = 256;
    static constexpr qsizetype kMost = 1024;
    QHash<QByteArray, QString> m_known;
    QSet<QByteArray> m_bytes;
};

// Reads one run folder into a run; RunIndex keeps whole runs folders.
class RunReader {
public:
    // One run folder, or nothing when it holds no readable input.md.
    static std::optional<Run> readRun(const QString& id, const QString& dir);
    // The folder `name` of a runs folder (given with its closing slash); the run
    // shares both strings, and its words with the others `words` has met.
    static std::optional<Run> readRunIn(const QString& runsFolderSlash, const QString& name, RunWords* words = nullptr);
    // Whether `pid` is a live process that may be doing a run.
    static bool running(qint64 pid);
    // Whether a run may be served from the cache: its status is a word other than "working".
    static bool finished(const Run& run);
};
