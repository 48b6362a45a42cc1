#include "history/StatusModel.h"

#include "agents/EngineRead.h"
#include "base/Text.h"
#include "base/Time.h"
#include "history/StatusReader.h"
#include "platform/Accessibility.h"
#include "platform/AccessibilityNames.h"
#include "platform/AppRegistry.h"

#include <QFuture>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQueue>
#include <QSet>
#include <QFutureWatcher>
#include <QtConcurrent>
#include <algorithm>

namespace {

const QString kClaudeApp = QStringLiteral("com.anthropic.claudefordesktop");
constexpr int kAccessTimeoutMs = 500;
constexpr int kMostElements = 2500;
constexpr qreal kTopStrip = 70;   // points below the window's top edge
constexpr qreal kLeftPane = 250;  // points right of the window's left edge

// The session whose title the window shows in its top strip, right of the
// sidebar, else the newest. The snapshot lists the elements breadth first from
// the window: the title bar's text comes before the sidebar's rows.
std::optional<StatusSession> frontOf(const QList<StatusSession>& sessions, const Accessibility::Snapshot& window)
{
    if (window.isEmpty()) return sessions.first();
    QSet<QString> titles;
    for (const auto& s : sessions) titles.insert(s.title);
    const QPoint origin = AccessibilityNames::position(window.start()).value_or(QPoint(0, 0));
    for (const Accessibility::Element& element : window.elements) {
        if (AccessibilityNames::role(element) != QLatin1String("AXStaticText")) continue;
        const auto value = AccessibilityNames::value(element);
        if (!value || !titles.contains(*value)) continue;
        const auto at = AccessibilityNames::position(element);
        if (at && at->y() - origin.y() < kTopStrip && at->x() - origin.x() > kLeftPane) {
            for (const auto& s : sessions)
                if (s.title == *value) return s;
        }
    }
    return sessions.first();
}

}  // namespace

StatusModel::StatusModel(QObject* parent) : QObject(parent) {}

StatusModel::~StatusModel() = default;

QList<StatusSession> StatusModel::sessionsFrom(const QByteArray& engineOutput)
{
    const QJsonDocument doc = QJsonDocument::fromJson(engineOutput);
    if (!doc.isArray()) return {};
    const QJsonArray entries = doc.array();
    QList<StatusSession> sessions;
    for (const QJsonValue& value : entries) {
        // An array of objects or nothing.
        if (!value.isObject()) return {};
        const QJsonObject entry = value.toObject();
        if (entry.value(QLatin1String("byClaude")) == QJsonValue(true)) continue;
        if (entry.value(QLatin1String("archived")) == QJsonValue(true)) continue;
        if (entry.value(QLatin1String("inApp")) != QJsonValue(true)) continue;
        const QJsonValue id = entry.value(QLatin1String("id"));
        const QJsonValue path = entry.value(QLatin1String("path"));
        if (!id.isString() || !path.isString()) continue;
        StatusSession session;
        session.id = id.toString();
        session.path = path.toString();
        const QJsonValue appTitle = entry.value(QLatin1String("appTitle"));
        const QJsonValue title = entry.value(QLatin1String("title"));
        session.title = appTitle.isString() ? appTitle.toString()
                        : title.isString()  ? title.toString()
                                            : Text::graphemeCut(session.id, 8);
        session.end = entry.value(QLatin1String("end")).toString();
        sessions.append(session);
    }
    // Newest first; equal ends keep the engine's order, no end goes last.
    std::stable_sort(sessions.begin(), sessions.end(),
                     [](const StatusSession& a, const StatusSession& b) { return a.end > b.end; });
    return sessions;
}

void StatusModel::loadSessions(std::function<void()> then)
{
    QPointer<StatusModel> self(this);
    EngineRead::run({QStringLiteral("history"), QStringLiteral("40")}, [self, then](const EngineRead::Answer& answer) {
        // No root or no answer: the list stays as it was.
        if (self && answer.ran) {
            const auto sessions = sessionsFrom(answer.out);
            if (sessions != self->m_sessions) {
                self->m_sessions = sessions;
                emit self->sessionsChanged();
            }
        }
        if (then) then();
    });
}

void StatusModel::frontSession(std::function<void(std::optional<StatusSession>)> then) const
{
    std::optional<qint64> pid;
    if (const auto app = AppRegistry::shared().find(kClaudeApp)) pid = app->pid;
    frontIn(m_sessions, pid, Accessibility::shared(), std::move(then));
}

void StatusModel::frontIn(const QList<StatusSession>& sessions, std::optional<qint64> claudePid, Accessibility& access,
                          std::function<void(std::optional<StatusSession>)> then)
{
    if (sessions.isEmpty()) {
        then(std::nullopt);
        return;
    }
    if (!claudePid) {
        then(sessions.first());
        return;
    }
    Accessibility::Limits limits;
    limits.elements = kMostElements;
    limits.timeoutMs = kAccessTimeoutMs;
    limits.fields = Accessibility::fieldText | Accessibility::fieldFrame;
    access.read(*claudePid, Accessibility::Start::activeWindow, limits,
                [sessions, then = std::move(then)](const Accessibility::Snapshot& window) {
                    then(frontOf(sessions, window));
                });
}

void StatusModel::watch(const StatusSession& session)
{
    if (m_session != session) {
        m_session = session;
        emit sessionChanged();
    }
    auto reader = std::make_shared<StatusReader>(session.path);
    m_reader = reader;
    setRows({});
    setAsk({});
    setReady(false);

    // The first read takes the whole transcript: off the main thread. Nothing
    // else touches this reader until it is done and back here.
    // The watcher belongs to this model, so a model gone before the read ends hears
    // nothing; its signal always comes through the event loop, so watch() itself
    // never publishes.
    auto* watcher = new QFutureWatcher<void>(this);
    connect(watcher, &QFutureWatcher<void>::finished, this, [this, watcher, reader] {
        watcher->deleteLater();
        if (m_reader != reader) return;  // another session was chosen meanwhile
        setReady(true);
        publish(*reader);
    });
    watcher->setFuture(QtConcurrent::run([reader] { reader->update(); }));

    stop();
    m_timer = new QTimer(this);
    m_timer->setInterval(kTickMs);
    connect(m_timer, &QTimer::timeout, this, &StatusModel::onTick);
    m_timer->start();
}

void StatusModel::setSession(const std::optional<StatusSession>& session)
{
    if (session == m_session) return;
    m_session = session;
    emit sessionChanged();
}

void StatusModel::stop()
{
    if (!m_timer) return;
    m_timer->stop();
    m_timer->deleteLater();  // stop() may be called from a tick
    m_timer = nullptr;
}

void StatusModel::onTick()
{
    if (!m_reader || !m_ready) return;
    if (m_reader->update()) {
        publish(*m_reader);
    } else {
        ++m_tick;
        emit tickChanged();
    }
}

void StatusModel::publish(const StatusReader& reader)
{
    const bool taskList = !reader.taskOrder().isEmpty() || !reader.todos().isEmpty();
    setTasks(taskList);
    setAsk(reader.ask());
    QList<StatusRow> rows = taskList ? reader.taskRows() : reader.steps();
    if (const auto last = reader.lastAt(); last && last->msecsTo(Time::now()) > qint64(kStaleSeconds) * 1000) {
        // Silent for long: what still reads as working has stopped; the reader keeps it working.
        for (StatusRow& row : rows) {
            if (row.state != StatusRow::State::working) continue;
            row.state = StatusRow::State::stopped;
            row.ended = last;
        }
    }
    int earlier = 0;
    if (!taskList && rows.size() > kShownSteps) {
        earlier = int(rows.size()) - kShownSteps;
        rows = rows.mid(earlier);
    }
    setEarlier(earlier);
    setRows(rows);
}

void StatusModel::setRows(const QList<StatusRow>& rows)
{
    if (rows == m_rows) return;
    m_rows = rows;
    emit rowsChanged();
}

void StatusModel::setTasks(bool tasks)
{
    if (tasks == m_tasks) return;
    m_tasks = tasks;
    emit tasksChanged();
}

void StatusModel::setAsk(const QString& ask)
{
    if (ask == m_ask) return;
    m_ask = ask;
    emit askChanged();
}

void StatusModel::setEarlier(int earlier)
{
    if (earlier == m_earlier) return;
    m_earlier = earlier;
    emit earlierChanged();
}

void StatusModel::setReady(bool ready)
{
    if (ready == m_ready) return;
    m_ready = ready;
    emit readyChanged();
}
