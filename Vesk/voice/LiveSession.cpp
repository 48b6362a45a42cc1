/*
 * Runs one engine process for a conversation and turns its output into calls on the delegate.
 * send() writes a turn as a JSON line; received() cuts the output into lines, and handle() follows
 * the events of a turn from its id to its "done", passing text through m_spoken. The open turn in
 * m_spoken, the count m_waiting and the mute flags are shared by handle(), interrupt() and
 * exited(), and together decide whether a turn is spoken, muted or reported as failed.
 */
#include "voice/LiveSession.h"

#include "agents/Vesk.h"
#include "app/Flavor.h"
#include "base/Files.h"
#include "base/FilesGuard.h"
#include "base/Log.h"
#include "base/Proc.h"
#include "voice/Fillers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTimer>
#include <QUuid>

namespace {

// An empty text counts as not given, so no option is passed with an empty value.
bool given(const std::optional<QString>& value)
{
    return value && !value->isEmpty();
}

// A member that is a text; any other type counts as absent.
std::optional<QString> textOf(const QJsonObject& o, const char* key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isString()) return std::nullopt;
    return v.toString();
}

}  // namespace

LiveSession::LiveSession(const Setup& setup, LiveSessionDelegate* delegate)
    : m_setup(setup), m_delegate(delegate)
{
    // The delegate interface is not itself a QObject, so its real type is asked for. The flag
    // stays true after the QPointer has gone null, which lets delegate() tell a deleted owner from
    // one that never was a QObject.
    if (auto* object = dynamic_cast<QObject*>(delegate)) {
        m_delegateObject = object;
        m_delegateIsObject = true;
    }
}

LiveSession::~LiveSession()
{
    removePrompt();
}

void LiveSession::removePrompt()
{
    if (!m_promptPath.isEmpty()) QFile::remove(m_promptPath);
}

std::shared_ptr<LiveSession> LiveSession::start(const Setup& setup, LiveSessionDelegate* delegate)
{
    // launch() calls shared_from_this(), which needs a shared pointer that already owns the
    // object. Called from the constructor it would throw, so starting is a second step.
    std::shared_ptr<LiveSession> session(new LiveSession(setup, delegate));
    session->launch();
    return session;
}

QStringList LiveSession::arguments(const Setup& setup, const QString& promptPath)
{
    QStringList args{QStringLiteral("live"), setup.home, QStringLiteral("--context"), promptPath,
                     QStringLiteral("--kind"), setup.kind};
    if (given(setup.person)) args << QStringLiteral("--person") << *setup.person;
    if (given(setup.model)) args << QStringLiteral("--model") << *setup.model;
    // Haiku takes no effort setting.
    if (given(setup.effort) && !setup.model.value_or(QString()).contains(QStringLiteral("haiku")))
        args << QStringLiteral("--effort") << *setup.effort;
    if (given(setup.resume)) args << QStringLiteral("--resume") << *setup.resume;
    return args;
}

QString LiveSession::filler(const QString& tool, int nth, const QString& lang)
{
    return Fillers::filler(tool, nth, lang);
}

void LiveSession::launch()
{
    const QString kind = m_setup.kind;
    const std::optional<QString> root = Vesk::root();
    // Without an engine root there is no engine to start: never a /bin/vesk of the system.
    if (!root) {
        Log::line(kind + QStringLiteral(" session failed to start: no engine root"));
        return;
    }
    // The UUID keeps the prompt files of sessions of the same kind apart.
    m_promptPath = QDir::tempPath() + QStringLiteral("/vesk-") + kind + QLatin1Char('-') +
                   QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".md");
    // Written before the process starts, since the engine gets the path in its arguments.
    Files::writeAtomic(m_promptPath, m_setup.prompt.toUtf8(), Files::Private);
    // A session still open when the program quits never reports its end: its
    // prompt goes with the program.
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &LiveSession::removePrompt);

    ProcOptions options;
    options.env.insert(QStringLiteral("PATH"), Vesk::path());
    options.keepInputOpen = true;
    // The handlers hold the session until its process has ended. Proc decodes
    // with one UTF-8 decoder across reads and line feeds never occur inside a
    // character, so the lines cut here are the byte lines, each decoded whole.
    const std::shared_ptr<LiveSession> self = shared_from_this();
    options.onOutText = [self](const QString& text) { self->received(text); };
    m_proc = Proc::start(*root + QStringLiteral("/bin/vesk"), arguments(m_setup, m_promptPath), options,
                         [self](const ProcResult& r) { self->exited(r.started, r.error); });
    if (!m_proc) return;  // already reported by exited()
    m_alive = true;
    QString model = given(m_setup.model) ? *m_setup.model : QStringLiteral("default model");
    if (given(m_setup.resume)) model += QStringLiteral(", resume");
    Log::line(kind + QStringLiteral(" session started (") + model + QLatin1Char(')'));
}

void LiveSession::send(const QString& text, const QString& language, const QString& recognizer,
                       const std::optional<QString>& note, const std::optional<QString>& image,
                       const std::optional<QString>& camera)
{
    // Kept for the fillers, which handle() picks later in the language of the last turn sent.
    m_heardLanguage = language;
    QJsonObject line{{QStringLiteral("text"), text},
                     {QStringLiteral("language"), language},
                     {QStringLiteral("recognizer"), recognizer}};
    if (note) line.insert(QStringLiteral("note"), *note);
    if (image) line.insert(QStringLiteral("image"), *image);
    if (camera) line.insert(QStringLiteral("camera"), *camera);
    // Only a turn handed to the process counts as waiting. One refused here is reported by
    // reportFailedTurn() alone, so exited() does not count it again.
    if (m_alive && m_proc) {
        ++m_waiting;
        m_proc->write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
        return;
    }
    Log::line(QStringLiteral("live session not running: turn failed"));
    reportFailedTurn();
}

void LiveSession::reportFailedTurn()
{
    // After send() has returned, as the owner expects.
    const std::shared_ptr<LiveSession> self = shared_from_this();
    // The captured pointer keeps the session alive until the timer fires, even if the owner lets
    // go of it first.
    QTimer::singleShot(0, this, [self] {
        if (LiveSessionDelegate* d = self->delegate())
            d->finished(self->m_spoken.turn.value_or(QString()), self->m_sessionID, false);
    });
}

LiveSessionDelegate* LiveSession::delegate() const
{
    if (m_delegateIsObject && !m_delegateObject) return nullptr;
    return m_delegate;
}

void LiveSession::received(const QString& text)
{
    // What waited had no line feed: only the new text is searched, and the
    // whole lines go in one cut, so a long line read in many pieces, or many
    // lines in one read, cost what their length does.
    qsizetype start = 0;
    // With {"a" waiting and :1} plus a line feed and { arriving, the search starts at 4 and finds
    // the line feed at 7. Characters 0 to 6 are handled, start becomes 8, and the last { stays for
    // the next read.
    qsizetype nl = m_buffer.size();
    m_buffer += text;
    while ((nl = m_buffer.indexOf(QLatin1Char('\n'), nl)) >= 0) {
        const QByteArray line = QStringView(m_buffer).sliced(start, nl - start).toUtf8();
        start = ++nl;
        const QJsonDocument doc = QJsonDocument::fromJson(line);
        // A line that is not a JSON object is dropped without ending the turn.
        if (doc.isObject()) handle(doc.object());
    }
    m_buffer.remove(0, start);
}

void LiveSession::handle(const QJsonObject& event)
{
    const QString type = textOf(event, "type").value_or(QString());
    if (type == QLatin1String("vesk")) {
        // A turn id opens a turn. All state of the answer before it is reset here, so tool calls
        // count from one again and the first phrase may be spoken early again.
        if (const auto turn = textOf(event, "turn")) {
            m_spoken.turn = turn;
            m_lastTurn = turn;
            m_spoken.clear();
            m_toolCalls = 0;
            m_spoken.spokeFirst = false;
            // An interrupt() that came before this id was known takes effect now, and its cut file
            // can be written at last.
            m_spoken.muted = m_muteNext;
            if (m_spoken.muted) markCut(turn, m_pendingCut);
            m_muteNext = false;
        }
        if (const auto done = textOf(event, "done")) {
            // A "done" lowers the count also for a muted turn; the floor of zero holds if more
            // ends arrive than turns were sent.
            m_waiting = qMax(0, m_waiting - 1);
            // A turn still muted at its end is closed without a call to finished(), and its
            // unspoken text is dropped.
            if (m_spoken.muted) {
                m_spoken.muted = false;
                m_spoken.turn.reset();
                m_spoken.clear();
            } else {
                // The rest goes out before finished(), so the owner has every piece when the turn
                // ends. The turn is reset only afterwards, because SpokenText::flush() does
                // nothing without one.
                flush(true);
                if (LiveSessionDelegate* d = delegate()) d->finished(*done, m_sessionID, true);
                m_spoken.turn.reset();
            }
        }
    } else if (type == QLatin1String("stream_event")) {
        const QJsonObject inner = event.value(QStringLiteral("event")).toObject();
        const QString innerType = textOf(inner, "type").value_or(QString());
        if (innerType == QLatin1String("content_block_start")) {
            const QJsonObject block = inner.value(QStringLiteral("content_block")).toObject();
            const auto name = textOf(block, "name");
            if (textOf(block, "type") == QStringLiteral("tool_use") && m_spoken.turn && name) {
                // Text from before the tool call is handed over first, whole sentence or not, so
                // that the filler is spoken after it.
                flush(true);
                ++m_toolCalls;
                // Checked again after the flush: the owner may call interrupt() from within
                // spoke(), and then no filler may follow.
                if (m_setup.fillers && m_spoken.turn && !m_spoken.muted)
                    if (LiveSessionDelegate* d = delegate())
                        d->spoke(filler(*name, m_toolCalls, m_heardLanguage), *m_spoken.turn);
            }
        } else if (innerType == QLatin1String("content_block_delta")) {
            if (const auto piece = textOf(inner.value(QStringLiteral("delta")).toObject(), "text")) {
                m_spoken.append(*piece);
                flush(false);
            }
        }
    } else if (type == QLatin1String("result")) {
        // The id is kept for the finished() calls that come later. A result without an error does
        // not end the turn; its "done" does.
        m_sessionID = textOf(event, "session_id");
        const QJsonValue isError = event.value(QStringLiteral("is_error"));
        if (isError.isBool() && isError.toBool() && m_spoken.turn) {
            if (m_spoken.muted) {
                m_spoken.muted = false;
            } else if (LiveSessionDelegate* d = delegate()) {
                d->finished(*m_spoken.turn, m_sessionID, false);
            }
            m_spoken.turn.reset();
        }
    }
}

void LiveSession::flush(bool final)
{
    m_spoken.flush(final, [this](const QString& piece, const QString& turn) {
        if (LiveSessionDelegate* d = delegate()) d->spoke(piece, turn);
    });
}

void LiveSession::interrupt(const QString& heard)
{
    // There are three cases. An open turn is muted at once. A turn sent but not yet opened is
    // muted when its id arrives. With neither, the answer has already ended and the cut belongs to
    // the last turn that opened.
    if (m_spoken.turn) {
        m_spoken.muted = true;
        markCut(m_spoken.turn, heard);
    } else if (m_waiting > 0) {
        // The folder for the cut file is named by a turn id that is not known yet, so the heard
        // text waits in m_pendingCut until handle() reads the id.
        m_muteNext = true;
        m_pendingCut = heard;
    } else {
        m_spoken.muted = false;
        markCut(m_lastTurn, heard);
    }
    m_spoken.clear();
}

void LiveSession::markCut(const std::optional<QString>& turn, const QString& heard)
{
    // Nothing to mark when no turn has opened in this session.
    if (!turn) return;
    // The turn id comes from the engine's output: it must name a folder inside runs.
    const QString runs = Flavor::data() + QStringLiteral("/agents/") + m_setup.home + QStringLiteral("/runs");
    const auto folder = Files::childPath(runs, *turn);
    // An id with a slash is refused even when childPath() gives a folder, so the cut file goes
    // into a direct child of runs.
    if (!folder || turn->contains(QLatin1Char('/'))) return;
    Files::writeInside(runs, *folder + QStringLiteral("/cut"), heard.toUtf8(), Files::Private);
}

void LiveSession::close()
{
    if (!m_alive || !m_proc) return;
    // Closing the input comes first and gives the engine two seconds to end by itself; only a
    // process still running then is killed. m_alive stays true until exited() runs.
    m_proc->closeInput();
    QTimer::singleShot(2000, this, [this] {
        if (m_proc && m_proc->running()) m_proc->kill();
    });
}

void LiveSession::exited(bool started, const QString& error)
{
    m_alive = false;
    // Also after a failed launch: the prompt is private and nobody reads it now.
    removePrompt();
    if (started) Log::line(m_setup.kind + QStringLiteral(" session ended"));
    else Log::line(m_setup.kind + QStringLiteral(" session failed to start: ") + error);
    // One call to finished() stands for all turns still waiting: with two sent and none done, the
    // owner hears one failure. Its turn is empty if none was open.
    if (m_waiting > 0) {
        m_waiting = 0;
        Log::line(m_setup.kind + QStringLiteral(" session ended mid-turn: turn failed"));
        if (LiveSessionDelegate* d = delegate()) d->finished(m_spoken.turn.value_or(QString()), m_sessionID, false);
    }
}
