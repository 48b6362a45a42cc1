/*
 * Holds the state of one Enhance session and runs the rewrite. enhance() marks the model as
 * working and starts the agent, started() receives the run id and watches that run, and finished()
 * stores the result or a problem. Every change to what the panel shows is announced by the single
 * signal changed(). The callbacks hold a QPointer, so an answer arriving after the model's end is
 * ignored.
 */
#include "prompts/EnhanceModel.h"

#include "agents/RunState.h"
#include "agents/WarmAgent.h"
#include "base/Log.h"
#include "base/Time.h"
#include "prompts/Enhance.h"

#include <QPointer>

EnhanceModel::EnhanceModel(QObject* parent) : EnhanceModel(WarmAgent::enhance(), parent) {}

// The agent is kept as a plain pointer and not owned, so it must outlive the model.
EnhanceModel::EnhanceModel(WarmAgent& warm, QObject* parent) : QObject(parent), m_warm(&warm), m_since(Time::now()) {}

QString EnhanceModel::notStarted() { return QStringLiteral("Couldn't start your Claude."); }
QString EnhanceModel::noAnswer() { return QStringLiteral("Your Claude didn't answer. Try again."); }

void EnhanceModel::setDraft(const QString& draft)
{
    // The comparison here and in the other setters keeps a listener that writes the same value
    // back from setting off another round of signals.
    if (draft == m_draft) return;
    m_draft = draft;
    Q_EMIT changed();
}

void EnhanceModel::setShots(const QList<EnhanceShot>& shots)
{
    if (shots == m_shots) return;
    m_shots = shots;
    Q_EMIT changed();
}

void EnhanceModel::setResult(const QString& result)
{
    if (result == m_result) return;
    m_result = result;
    Q_EMIT changed();
}

void EnhanceModel::setExpanded(const std::optional<QUuid>& id)
{
    if (id == m_expanded) return;
    m_expanded = id;
    Q_EMIT changed();
}

void EnhanceModel::setHovering(const std::optional<QUuid>& id)
{
    if (id == m_hovering) return;
    m_hovering = id;
    Q_EMIT changed();
}

void EnhanceModel::setWorking(bool working)
{
    if (working == m_working) return;
    m_working = working;
    Q_EMIT changed();
}

void EnhanceModel::setProblem(const std::optional<QString>& problem)
{
    if (problem == m_problem) return;
    m_problem = problem;
    Q_EMIT changed();
}

void EnhanceModel::setNote(const QUuid& id, const QString& note)
{
    // Edits the shot in place, so its id and position stay. An unknown id changes nothing and
    // sends no signal.
    for (EnhanceShot& shot : m_shots) {
        if (shot.id != id) continue;
        if (shot.note == note) return;
        shot.note = note;
        Q_EMIT changed();
        return;
    }
}

void EnhanceModel::remove(const QUuid& id)
{
    QList<EnhanceShot> kept;
    for (const EnhanceShot& shot : m_shots)
        if (shot.id != id) kept << shot;
    // Removing an unknown id leaves an equal list, which setShots() ignores.
    setShots(kept);
}

// The number is the current position, not a fixed label: once the first of three pictures is
// removed, the former second one is number 1.
std::optional<int> EnhanceModel::number(const QUuid& id) const
{
    for (int i = 0; i < m_shots.size(); ++i)
        if (m_shots[i].id == id) return i + 1;
    return std::nullopt;
}

QList<QByteArray> EnhanceModel::pictures() const
{
    QList<QByteArray> out;
    for (const EnhanceShot& shot : m_shots) out << shot.png;
    return out;
}

void EnhanceModel::attach(const QByteArray& png)
{
    // The id is new each time, so the same picture attached twice makes two shots that can be
    // annotated and removed separately.
    m_shots << EnhanceShot{QUuid::createUuid(), png, QString()};
    Q_EMIT changed();
    Log::line(QStringLiteral("enhance: picture %1 attached").arg(m_shots.size()));
}

QString EnhanceModel::request(const QString& trimmedAsk, const QList<EnhanceShot>& shots)
{
    // The caller trims the ask and makes sure it isn't empty; neither is checked here. Without
    // pictures the text ends at the closing marks.
    QString text = QStringLiteral("Rewrite my ask as a clear prompt for Claude.\n\nMy ask:\n<<<\n") + trimmedAsk
                   + QStringLiteral("\n>>>");
    if (shots.isEmpty()) return text;
    const int n = int(shots.size());
    text += QStringLiteral("\n\n") + QString::number(n) + QStringLiteral(" picture") + (n == 1 ? QString() : QStringLiteral("s"));
    text += QStringLiteral(" go with it, labelled 🖼 1… in the image. My note on each ")
            + QStringLiteral("(sent under its picture as I wrote it, so point at the pictures, don't repeat the notes):\n");
    QStringList lines;
    for (int i = 0; i < n; ++i) {
        const QString& note = shots[i].note;
        // A note of nothing but spaces reads "(no note)"; any other is passed on untrimmed. The
        // lines follow the list order, as the pictures do.
        lines << QStringLiteral("🖼 ") + QString::number(i + 1) + QStringLiteral(": ")
                     + (note.trimmed().isEmpty() ? QStringLiteral("(no note)") : note);
    }
    return text + lines.join(QLatin1Char('\n'));
}

void EnhanceModel::enhance()
{
    const QString ask = m_draft.trimmed();
    // A second call during a rewrite is ignored, so one run at a time writes to this model.
    if (ask.isEmpty() || m_working) return;
    // The fields are set directly and not through the setters, so listeners get one signal with
    // the whole new state. The former result stays until a new one replaces it.
    m_working = true;
    m_since = Time::now();
    m_problem.reset();
    Q_EMIT changed();

    const QString text = request(ask, m_shots);
    // Empty when there are no pictures or none of them decodes; the request then starts without an
    // image.
    const std::optional<QByteArray> sheet = Enhance::sheet(pictures());
    QPointer<EnhanceModel> self(this);
    WarmAgent::start(*m_warm, text, sheet, std::nullopt, std::nullopt, [self](const std::optional<QString>& runId) {
        if (self) self->started(runId);
    });
}

void EnhanceModel::started(const std::optional<QString>& runId)
{
    // The engine's launcher and the warm processes both call back with nothing
    // when the engine could not start, so a rewrite never hangs in "working".
    if (!runId) {
        m_working = false;
        m_problem = notStarted();
        Q_EMIT changed();
        return;
    }
    QPointer<EnhanceModel> self(this);
    RunState::watch(QStringLiteral("enhance"), *runId, [self](const RunState& state) {
        if (self) self->finished(state);
    });
}

void EnhanceModel::finished(const RunState& state)
{
    setWorking(false);
    // Called before the outcome is examined, so the agent is prepared for the next rewrite after a
    // failure as well.
    m_warm->prepare(std::nullopt);
    // A run that is "done" but has no text falls through and is reported as unanswered, unless it
    // brought an error of its own.
    if (state.status == QLatin1String("done") && state.result && !state.result->isEmpty()) {
        setResult(*state.result);
        // Counted from enhance(), so the time to draw the sheet and start the agent is included.
        Log::line(QStringLiteral("enhance: done in %1ms").arg(m_since.msecsTo(Time::now())));
        return;
    }
    setProblem(state.error ? *state.error : noAnswer());
}
