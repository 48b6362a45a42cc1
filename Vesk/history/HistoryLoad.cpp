// Filling the history model from its files and the engine.
#include "history/HistoryModel.h"

#include "agents/EngineRead.h"
#include "base/Json.h"
#include "history/HistoryFiles.h"

#include <QPointer>
#include <algorithm>

void HistoryModel::load()
{
    // Pins before folders; a file that is missing or does not decode changes nothing.
    if (const auto pins = m_files->readPins()) {
        assign(m_pinnedSessions, pins->sessions, Field::pinnedSessions);
        assign(m_pinnedTurns, pins->turns, Field::pinnedTurns);
    }
    if (const auto folders = m_files->readFolders()) {
        assign(m_folders, folders->folders, Field::folders);
        assign(m_inFolder, folders->inFolder, Field::inFolder);
    }
    assign(m_loading, true, Field::loading);

    engine({QStringLiteral("app-sidebar")}, [this](const QByteArray* out) {
        if (!out) return;
        const auto object = Json::parseObject(*out);
        if (!object) return;
        const QJsonValue group = object->value(QStringLiteral("group"));
        const QJsonValue sort = object->value(QStringLiteral("sort"));
        if (group.isString()) setAppGroup(group.toString());
        if (sort.isString()) setAppSort(sort.toString());
    });
    engine({QStringLiteral("app-accounts")}, [this](const QByteArray* out) {
        if (!out) return;  // no answer at all: keep what was known
        qint64 other = 0;
        if (const auto object = Json::parseObject(*out)) {
            other = Json::wholeNumberOf(object->value(QStringLiteral("other"))).value_or(0);
        }
        assign(m_otherAccount, other, Field::otherAccount);
    });
    engine({QStringLiteral("history"), QStringLiteral("150")}, [this](const QByteArray* out) {
        if (!out) {
            // The engine did not answer: the lists keep what they had, but the
            // column must not say "Reading…" for ever.
            assign(m_loading, false, Field::loading);
            return;
        }
        applySessions(*out);
    });
}

void HistoryModel::engine(const QStringList& args, std::function<void(const QByteArray* out)> done)
{
    ++m_runsPending;
    QPointer<HistoryModel> self(this);
    EngineRead::run(args, [self, done = std::move(done)](const EngineRead::Answer& a) {
        if (!self) return;
        --self->m_runsPending;
        done(a.ran ? &a.out : nullptr);
    });
}

void HistoryModel::applySessions(const QByteArray& out)
{
    assign(m_sessions, HistorySession::decodeList(out).value_or(QList<HistorySession>()), Field::sessions);
    assign(m_loading, false, Field::loading);
    if (m_selected) return;  // a reload keeps the selection and its turns
    std::optional<HistorySession> first;
    const QList<HistorySession> pinned = pinnedShown();
    if (!pinned.isEmpty()) {
        first = pinned.first();
    } else {
        const QList<HistorySession> main = shown();
        if (!main.isEmpty()) first = main.first();
    }
    setSelected(first);
}

void HistoryModel::loadTurns()
{
    assign(m_turns, QList<HistoryTurn>(), Field::turns);
    const quint64 run = ++m_turnsRun;
    if (!m_selected) return;
    assign(m_turn, std::optional<HistoryTurn>(), Field::turn);
    const QString id = m_selected->id;
    engine(QStringList{QStringLiteral("session")} + m_selected->transcriptFiles(), [this, run, id](const QByteArray* out) {
        // Only the newest request counts, and only while its session is still the selection.
        if (!out || run != m_turnsRun || !m_selected || m_selected->id != id) return;
        applyTurns(*out);
    });
}

void HistoryModel::applyTurns(const QByteArray& out)
{
    QList<HistoryTurn> turns = HistoryTurn::decodeList(out).value_or(QList<HistoryTurn>());
    std::reverse(turns.begin(), turns.end());
    std::optional<HistoryTurn> first;
    if (!turns.isEmpty()) first = turns.first();
    assign(m_turns, turns, Field::turns);
    assign(m_turn, first, Field::turn);
}
