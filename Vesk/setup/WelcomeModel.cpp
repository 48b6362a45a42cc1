/*
 * Turns permission states and the microphone and speech statuses into the rows, hints and footer
 * word that a welcome window shows. The two statuses are copies renewed by refresh(), while
 * accessibility and screen capture are read from Permissions whenever they are needed. The
 * changed() signal, sent by refresh() or passed on from Permissions, is the cue to ask for the
 * rows again. start() refreshes once and then repeats only where a change could go unannounced,
 * until stop().
 */
#include "setup/WelcomeModel.h"

#include "app/Access.h"
#include "app/AppName.h"
#include "app/Feature.h"
#include "app/Flavor.h"
#include "app/Mirel.h"
#include "app/Permissions.h"

namespace {
// Edition tromble has everything; the others what their fixed set holds.
bool editionHas(Feature feature)
{
    // There is no default branch: an edition not listed reaches the false below, so its microphone
    // row and note stay hidden.
    switch (Flavor::current()) {
    case Flavor::tromble: return true;
    case Flavor::ostrilla: return Flavor::ostrillaFeatures().contains(feature);
    case Flavor::tavlin: return Flavor::tavlinFeatures().contains(feature);
    }
    return false;
}
}  // namespace

// The order of the members in the class matters: m_sources comes before m_mic and m_speech, so
// both statuses are read from the stored sources after the parameter has been moved from. The
// permissions object is held by reference and must outlive the model.
WelcomeModel::WelcomeModel(Permissions& permissions, SetupModel::Sources sources, QObject* parent)
    : QObject(parent), m_permissions(permissions), m_sources(std::move(sources)), m_mic(m_sources.mic()),
      m_speech(m_sources.speech())
{
    connect(&m_permissions, &Permissions::accessibilityChanged, this, &WelcomeModel::changed);
    connect(&m_permissions, &Permissions::screenChanged, this, &WelcomeModel::changed);
    connect(&m_permissions, &Permissions::sentToSettingsChanged, this, &WelcomeModel::changed);
}

WelcomeModel::~WelcomeModel() = default;

bool WelcomeModel::allNeeded() const
{
    return m_permissions.accessibility() && m_permissions.screen();
}

void WelcomeModel::refresh()
{
    m_permissions.check();
    m_mic = m_sources.mic();
    m_speech = m_sources.speech();
    // Sent even when no value differs, so listeners have to put up with repeats. It comes last so
    // that they find both new statuses in place.
    Q_EMIT changed();
}

void WelcomeModel::start()
{
    // Runs in both cases below, so the first contents are current even where nothing is scheduled.
    refresh();
    // Where every status either never changes or is announced, the window follows
    // the announcements (connected above) and the program stays asleep meanwhile.
    if (m_sources.statusesFixed && m_permissions.announced()) return;
    schedule();
}

void WelcomeModel::schedule()
{
    // Each run refreshes and then schedules the next, refreshMs (1500) later, so the chain goes on
    // until the handle is dropped.
    m_tick = m_sources.later(refreshMs, [this] {
        refresh();
        schedule();
    });
}

void WelcomeModel::stop()
{
    // With the handle gone refreshing() is false. The last statuses stay readable, and start() can
    // be called again.
    m_tick.reset();
}

void WelcomeModel::askMic()
{
    // The choice uses the status of the last refresh. Any status but notDetermined, authorized
    // included, leads to the privacy page.
    if (m_mic == Status::notDetermined) m_sources.requestMic();
    else m_sources.openPrivacy(QStringLiteral("Microphone"));
}

void WelcomeModel::askSpeech()
{
    if (m_speech == Status::notDetermined) m_sources.requestSpeech();
    else m_sources.openPrivacy(QStringLiteral("SpeechRecognition"));
}

QList<WelcomeModel::Row> WelcomeModel::rows() const
{
    const QString shown = AppName::shown();
    const bool sent = m_permissions.sentToSettings();
    const Flavor flavor = Flavor::current();
    QList<Row> out;
    Row a;
    a.id = QStringLiteral("accessibility");
    a.done = m_permissions.accessibility();
    a.title = Access::label();  // the same word everywhere on this desktop
    a.why = flavor == Flavor::tavlin ? QStringLiteral("For the highlight keys and pasting pictures into Claude.")
                                     : QStringLiteral("For the screenshot keys, pasting into Claude, lenses and Vuzeze Zedireri.");
    a.hint = QStringLiteral("Already on there? After an update the desktop can keep the old switch: turn it off and on again, then reopen ")
        + shown + QLatin1Char('.');
    a.button = QStringLiteral("Open");
    // sent is one flag for both needed rows, so once it is set the link shows on each of them that
    // is still off.
    a.reopen = sent && !a.done;
    out << a;
    if (editionHas(Feature::voice)) {
        Row m;
        m.id = QStringLiteral("mic");
        // One row stands for two statuses: an authorized microphone with speech still
        // notDetermined is not done.
        m.done = m_mic == Status::authorized && m_speech == Status::authorized;
        m.title = QStringLiteral("Microphone and Speech Recognition");
        m.why = QStringLiteral("To talk to ") + Mirel::name() + QStringLiteral(" on this computer. Your voice stays on the computer.");
        m.button = QStringLiteral("Allow");
        // Agrees with allNeeded(), which leaves the microphone and speech out.
        m.optional = true;
        out << m;
    }
    Row s;
    s.id = QStringLiteral("screen");
    s.done = m_permissions.screen();
    s.title = QStringLiteral("Screen Recording");
    s.why = QStringLiteral("For screenshots. You may need to quit and reopen ") + shown
        + QStringLiteral(" after; this window comes back.");
    s.hint = QStringLiteral("When you take a screenshot, the desktop may also ask to let ") + shown
        + QStringLiteral(" capture the screen. Choose Allow.");
    s.button = QStringLiteral("Open");
    s.reopen = sent && !s.done;
    out << s;
    return out;
}

bool WelcomeModel::resetHintShown() const
{
    // Narrower than the reopen links: screen recording being off does not bring up the reset text.
    return !m_permissions.accessibility() && m_permissions.sentToSettings();
}

bool WelcomeModel::noteShown() const
{
    return editionHas(Feature::chat);
}

QString WelcomeModel::footer() const
{
    // With accessibility and screen on, this reads "Done" even while the microphone is undecided.
    return allNeeded() ? QStringLiteral("Done") : QStringLiteral("Later");
}

QString WelcomeModel::heading()
{
    return QStringLiteral("Welcome to ") + AppName::shown();
}

QString WelcomeModel::intro()
{
    return QStringLiteral("A few switches in the desktop, so it can see what you point at and paste into Claude for you. "
                          "You press Enter; it never types for you.");
}

QString WelcomeModel::note()
{
    return QStringLiteral("Location is asked for only when you turn on what uses it.");
}

QString WelcomeModel::resetText()
{
    const QString shown = AppName::shown();
    // The text ends in a colon: the terminal command is not part of it and has to be shown after
    // it.
    return QStringLiteral("Switch on, but still not working? The desktop is holding an old switch from an earlier ") + shown
        + QStringLiteral(". Reset it in a terminal, then reopen and turn ") + shown + QStringLiteral(" on again:");
}
