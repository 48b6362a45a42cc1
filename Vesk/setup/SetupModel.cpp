/*
 * Holds the checklist's picture of the computer and tells listeners when it changes. refresh()
 * reads the sources and passes each answer to a setter, which emits changed() only for a new
 * value. The sign-in comes later: checkSignIn() queues its callers behind one question, and
 * answered() stores the result before calling them. start() refreshes at once, and schedule() then
 * repeats that until stop().
 */
#include "setup/SetupModel.h"

#include "base/Owner.h"
#include "platform/Microphone.h"

#include <QStringList>
#include <utility>

SetupModel::Sources SetupModel::Sources::live()
{
    Sources s;
    s.found = [](const QString& program) { return Setup::found(program); };
    s.micName = []() -> std::optional<QString> {
        Microphone& microphone = Microphone::shared();
        if (!microphone.hasInput()) return std::nullopt;
        return microphone.inputName();
    };
    // No permission stands between this program and the microphone or its
    // speech recognizer here: nothing to ask, nothing to open.
    s.mic = [] { return Status::authorized; };
    s.speech = [] { return Status::authorized; };
    s.statusesFixed = true;
    s.requestMic = [] {};
    s.requestSpeech = [] {};
    s.openPrivacy = [](const QString&) {};
    s.authStatus = [](std::function<void(std::optional<Setup::Auth>)> done) { Setup::authStatus(std::move(done)); };
    s.later = Later::mainQueue();
    return s;
}

SetupModel& SetupModel::shared()
{
    return Owner::current().get<SetupModel>([] { return new SetupModel(); });
}

// Fills the fields directly, without signals. The sign-in is not asked here, so it stays unknown
// until the first checkSignIn().
SetupModel::SetupModel(Sources sources, QObject* parent) : QObject(parent), m_sources(std::move(sources))
{
    m_claude = m_sources.found(QStringLiteral("claude"));
    m_uv = m_sources.found(QStringLiteral("uv"));
    m_micName = m_sources.micName();
    m_mic = m_sources.mic();
    m_speech = m_sources.speech();
}

SetupModel::~SetupModel()
{
    *m_alive = false;
}

namespace {
// An unset optional differs from false, so a first "signed out" answer does emit changed().
template <typename T>
bool change(T& field, const T& value)
{
    if (field == value) return false;
    field = value;
    return true;
}
}  // namespace

void SetupModel::setClaude(bool on) { if (change(m_claude, on)) Q_EMIT changed(); }
void SetupModel::setSignedIn(std::optional<bool> on) { if (change(m_signedIn, on)) Q_EMIT changed(); }
void SetupModel::setAccount(const QString& account) { if (change(m_account, account)) Q_EMIT changed(); }
void SetupModel::setConsole(bool on) { if (change(m_console, on)) Q_EMIT changed(); }
void SetupModel::setUv(bool on) { if (change(m_uv, on)) Q_EMIT changed(); }
void SetupModel::setMicName(const std::optional<QString>& name) { if (change(m_micName, name)) Q_EMIT changed(); }
void SetupModel::setMic(Status status) { if (change(m_mic, status)) Q_EMIT changed(); }
void SetupModel::setSpeech(Status status) { if (change(m_speech, status)) Q_EMIT changed(); }

bool SetupModel::ready() const
{
    // Stricter than Setup::ready(): an unknown sign-in does not pass here, and uv is needed as
    // well.
    return m_claude && m_signedIn == std::optional<bool>(true) && !m_console && m_uv;
}

void SetupModel::refresh()
{
    // Goes before checkSignIn(), which reads this value to decide whether there is a program to
    // ask.
    setClaude(m_sources.found(QStringLiteral("claude")));
    setUv(m_sources.found(QStringLiteral("uv")));
    setMicName(m_sources.micName());
    setMic(m_sources.mic());
    setSpeech(m_sources.speech());
    checkSignIn({});
}

void SetupModel::checkSignIn(std::function<void()> then)
{
    if (!m_claude) {
        setSignedIn(false);
        if (then) then();
        return;
    }
    // One question at a time; a caller who asks meanwhile gets its answer.
    if (then) m_waiting << std::move(then);
    if (m_checking) return;
    // Set before the question goes out, so that a source answering at once finds it set and
    // answered() clears it.
    m_checking = true;
    // The model holds the only strong reference, so this expires with it and a late answer never
    // touches `this`.
    const std::weak_ptr<bool> alive = m_alive;
    m_sources.authStatus([this, alive](std::optional<Setup::Auth> auth) {
        if (alive.expired()) return;
        answered(auth);
    });
}

void SetupModel::answered(const std::optional<Setup::Auth>& auth)
{
    // Cleared before the callers run, so one of them can start a new check.
    m_checking = false;
    if (auth) {
        setSignedIn(auth->loggedIn);
        // Signed in with method "claude.ai" gives false; signed in with another or no reported
        // method gives true.
        setConsole(auth->loggedIn && auth->method != Setup::planMethod());
        setAccount(accountLine(*auth));
    } else {
        // No answer reads as signed out, not as unknown, so after a timeout the run gate refuses
        // until a later check succeeds.
        setSignedIn(false);
        setConsole(false);
        setAccount({});
    }
    // The list is emptied first: a caller that asks again from its callback joins the next check
    // and does not alter the list being walked.
    const QList<std::function<void()>> waiting = std::exchange(m_waiting, {});
    for (const auto& then : waiting) then();
}

QString SetupModel::accountLine(const Setup::Auth& auth)
{
    QStringList parts;
    if (auth.plan) {
        QStringList words = auth.plan->split(QLatin1Char(' '));
        // Each word gets one capital: "team PRO" becomes "Team Pro plan". With neither plan nor
        // email the whole line is empty.
        for (QString& w : words)
            if (!w.isEmpty()) w = w.left(1).toUpper() + w.mid(1).toLower();
        parts << words.join(QLatin1Char(' ')) + QStringLiteral(" plan");
    }
    if (auth.email) parts << *auth.email;
    return parts.join(QStringLiteral(" \u00B7 "));
}

void SetupModel::start()
{
    if (m_frozen) return;
    refresh();
    schedule();
}

void SetupModel::schedule()
{
    m_tick = m_sources.later(recheckMs, [this] {
        // A sign-in check can outlast several ticks; the refresh then finds it still under way and
        // starts no second one.
        refresh();
        schedule();
    });
}

void SetupModel::stop()
{
    // polling() reads false from here. A sign-in question already asked still has its answer
    // stored.
    m_tick.reset();
}

void SetupModel::allowVoice()
{
    // Copied first, so the decisions below rest on the state at the press even if a request
    // changes the fields.
    const Status mic = m_mic, speech = m_speech;
    if (mic == Status::notDetermined) m_sources.requestMic();
    else if (mic != Status::authorized) m_sources.openPrivacy(QStringLiteral("Microphone"));
    if (speech == Status::notDetermined) {
        m_sources.requestSpeech();
        return;
    }
    if (speech == Status::authorized) return;
    // One settings page per press: the microphone's came first.
    if (mic == Status::authorized) m_sources.openPrivacy(QStringLiteral("SpeechRecognition"));
}
