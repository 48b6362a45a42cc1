#pragma once
#include <QString>
#include <QtGlobal>

// One of the user's recent Claude Code sessions, as offered in a live status panel.
struct StatusSession {
    QString id;
    QString title;  // the app's title, else the session's own, else the id's first 8 characters
    QString path;   // the transcript
    QString end;    // last activity as the engine prints it; only for ordering

    bool operator==(const StatusSession&) const = default;
};

inline size_t qHash(const StatusSession& s, size_t seed = 0)
{
    return qHashMulti(seed, s.id, s.title, s.path, s.end);
}
