#pragma once
// A data folder laid out in the test's home (the edition's data folder), read by
// the shared store and roster that team chat derives everything from.
#include "agents/AgentStore.h"
#include "agents/People.h"
#include "support/DataFolder.h"
#include "support/TestHome.h"

#include <QDir>
#include <QJsonArray>
#include <QSignalSpy>
#include <QJsonObject>

class ChatData : public DataFolder {
public:
    ChatData() : DataFolder(TestHome::dataFolder()) {}

    // The shared store and roster, brought up to date with the folder.
    // A first reading leaves a folder's older runs to a background read: wait
    // for it (an event, not a sleep) until every run folder is in the store.
    AgentStore& store()
    {
        AgentStore& s = AgentStore::shared();
        s.refresh();
        for (int round = 0; round < 100 && !complete(s); ++round) {
            QSignalSpy published(&s, &AgentStore::runsChanged);
            if (!published.wait(5000)) break;
        }
        People::shared().load();
        return s;
    }

    bool complete(const AgentStore& s) const
    {
        for (const QString& name : QDir(agents()).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const qsizetype onDisk = QDir(runsDir(name)).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
            if (onDisk > 0 && s.runs().value(name).size() < onDisk) return false;
        }
        return true;
    }

    // A chat run of an agent: input, status and kind, and optionally the `dm` party.
    RunFolder chatRun(const QString& agent, const QString& id, const QString& question, const QString& status = "done",
                      const std::optional<QString>& kind = std::nullopt)
    {
        RunFolder r = run(agent, id, question);
        r.status(status);
        if (kind) r.kind(*kind);
        return r;
    }
    // A direct message to `party` through `agent` ("chat" or "person-<id>").
    RunFolder dmRun(const QString& agent, const QString& id, const QString& party, const QString& question = "Hi",
                    const QString& status = "done")
    {
        RunFolder r = chatRun(agent, id, question, status, QStringLiteral("dm"));
        r.file(QStringLiteral("dm"), (party + QLatin1Char('\n')).toUtf8());
        return r;
    }

    static QJsonObject satellite(const QString& name, const QJsonObject& extra = {})
    {
        QJsonObject o{{"name", name}, {"sources", QJsonObject{}}};
        for (auto it = extra.begin(); it != extra.end(); ++it) o.insert(it.key(), it.value());
        return o;
    }
};
