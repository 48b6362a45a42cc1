#include "prompts/Expander.h"

#include "app/Access.h"
#include "app/Features.h"
#include "app/Flavor.h"
#include "base/Log.h"
#include "base/Owner.h"
#include "base/Text.h"
#include "paste/ClaudeAppSettings.h"
#include "paste/PasterApps.h"
#include "paste/PasterDelivery.h"
#include "paste/PasterSteps.h"
#include "platform/AppRegistry.h"
#include "platform/Clipboard.h"
#include "platform/Defaults.h"
#include "platform/KeySynth.h"
#include "platform/ModifierFlags.h"
#include "platform/PermissionProbe.h"

#include <QPointer>

static_assert(Expander::returnBlockers == ModifierFlags::mask);
static_assert(Expander::expansionBlockers == (ModifierFlags::control | ModifierFlags::option | ModifierFlags::command));

namespace {

// How long a lens waits for Claude to read the one before it off the clipboard: as
// long as that one stays there before the paste puts the user's clipboard back.
constexpr int kReadPollMs = 50;
constexpr int kReadPolls = 400;

bool claudeInFront()
{
    const auto app = AppRegistry::shared().frontmost();
    return app && PasterApps::isClaude(*app);
}

// Control and format characters (Return, Tab, Escape among them) and the
// private-use range the special keys type into.
bool typesNothing(const QString& text)
{
    if (text.isEmpty()) return true;
    for (const char32_t c : text.toUcs4()) {
        const QChar::Category category = QChar::category(c);
        if (category == QChar::Other_Control || category == QChar::Other_Format) return true;
        if (c >= 0xF700 && c <= 0xF8FF) return true;
    }
    return false;
}

}  // namespace

Expander::Expander(LensStore lenses, bool live, QObject* parent)
    : QObject(parent), m_lenses(std::move(lenses)), m_trusted(PermissionProbe::shared().accessibility())
{
    if (!live) return;
    QPointer<Expander> self(this);
    Access::whenTrusted([self] {
        if (!self) return;
        self->setTrusted(true);
        self->install();
    });
}

Expander::~Expander()
{
    // Never leave the keyboard held.
    if (m_holding) KeySynth::shared().release();
}

Expander& Expander::live()
{
    return Owner::current().get<Expander>([] { return new Expander(LensStore::locate(), true); });
}

Expander* Expander::current()
{
    return Owner::current().find<Expander>();
}

void Expander::setTrusted(bool trusted)
{
    if (m_trusted == trusted) return;
    m_trusted = trusted;
    Q_EMIT trustedChanged(trusted);
}

void Expander::setEnabled(bool enabled)
{
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    Q_EMIT enabledChanged(enabled);
}

bool Expander::editionHasLenses()
{
    switch (Flavor::current()) {
    case Flavor::tromble: return true;
    case Flavor::tavlin: return Flavor::tavlinFeatures().contains(Feature::lenses);
    case Flavor::ostrilla: return Flavor::ostrillaFeatures().contains(Feature::lenses);
    }
    return false;
}

void Expander::install()
{
    if (m_installed || !editionHasLenses()) return;
    InputMonitor& monitor = InputMonitor::shared();
    connect(&monitor, &InputMonitor::keyDown, this, &Expander::handle);
    const InputMonitor::Reach reach = monitor.start();
    m_installed = true;
    Log::line(QStringLiteral("lens expander: watching keys (%1)").arg(InputMonitor::reachName(reach)));
}

void Expander::handle(const InputMonitor::KeyDown& key)
{
    // Our own Backspaces and paste key: no typing of the user's.
    if (key.ours) return;
    // Taken while the keyboard is held: it comes again, and counts then.
    if (key.withheld) {
        if (m_holding) finish();
        return;
    }
    // A plain Return sends the message: the next picture is number 1 again.
    if (key.code() == returnKey && !(key.flags & returnBlockers) && claudeInFront()) {
        Defaults& defaults = Defaults::shared();
        if (defaults.get(ClaudeAppSettings::picturesAt) > 0) {
            defaults.set(ClaudeAppSettings::picturesAt, 0.0);
            Log::line(QStringLiteral("pictures: numbering starts over"));
        }
    }
    const bool plain = m_enabled && Features::on(Feature::lenses) && claudeInFront() && !(key.flags & expansionBlockers);
    if (m_pending && (!plain || key.code() == deleteKey || typesNothing(key.text))) m_pending->spoilt = true;
    // Still waiting for the lens before: nothing of it is under way, and it is dropped.
    if (m_pending && m_pending->spoilt && !m_holding) m_pending.reset();
    if (!plain) {
        m_buffer.clear();
        return;
    }
    if (key.code() == deleteKey) {
        m_buffer = Text::graphemeCut(m_buffer, Text::graphemeCount(m_buffer) - 1);
        return;
    }
    if (typesNothing(key.text)) {
        m_buffer.clear();
        return;
    }
    m_buffer = Text::graphemeTail(m_buffer + key.text.toLower(), bufferMost);
    if (m_pending) {
        m_pending->after += key.text;
        return;
    }
    if (const auto trigger = match(m_lenses.triggers())) expand(*trigger);
}

std::optional<LensStore::Trigger> Expander::match(const QList<LensStore::Trigger>& triggers) const
{
    for (const LensStore::Trigger& trigger : triggers)
        if (!trigger.abbrev.isEmpty() && m_buffer.endsWith(trigger.abbrev.toLower())) return trigger;
    return std::nullopt;
}

void Expander::expand(const LensStore::Trigger& trigger)
{
    m_buffer.clear();
    m_pending = Pending{trigger.name, Text::graphemeCount(trigger.abbrev), {}, false};
    proceed();
}

void Expander::proceed()
{
    if (!m_pending || m_waiting || m_holding) return;
    // The lens before this one still waits on the clipboard for Claude to read it. The
    // keyboard is not held meanwhile: what the user types goes on into Claude, and
    // follows this lens as typed behind its abbreviation.
    if (unread() && m_waits < kReadPolls) {
        m_waiting = true;
        PasterSteps::after(kReadPollMs, [self = QPointer<Expander>(this)] {
            if (!self) return;
            self->m_waiting = false;
            ++self->m_waits;
            self->proceed();
        });
        return;
    }
    m_pasted.reset();
    m_waits = 0;
    // Held, the keys typed from here on wait for the lens; those already on their way
    // into Claude are read first, and follow the lens in its paste.
    m_holding = KeySynth::shared().hold();
    if (m_holding) {
        QMetaObject::invokeMethod(this, &Expander::finish, Qt::QueuedConnection);
        return;
    }
    finish();
}

void Expander::finish()
{
    if (!m_pending || m_waiting) return;
    const bool held = std::exchange(m_holding, false);
    const Pending pending = *std::exchange(m_pending, std::nullopt);
    std::optional<qint64> pasted;
    if (!pending.spoilt) {
        m_buffer.clear();
        const QString after = typedOver(pending.after);
        if (const auto text = m_lenses.expansion(pending.name))
            pasted = PasterDelivery::paste(*text + after, pending.erase + Text::graphemeCount(pending.after));
    }
    // Reads from here on are Claude's, as its paste key goes out with the release. Noted
    // first: the keys the release lets through come in as it is made, and may bring the
    // next lens, which must find this one still unread.
    if (const auto reads = Clipboard::shared().readsByOthers(); pasted && reads) m_pasted = Pasted{*pasted, *reads};
    if (held) KeySynth::shared().release();
}

bool Expander::unread()
{
    if (!m_pasted) return false;
    Clipboard& clipboard = Clipboard::shared();
    return clipboard.changeCount() == m_pasted->count && clipboard.readsByOthers() == m_pasted->reads;
}

QString Expander::typedOver(const QString& typed)
{
    QString box;
    QList<LensStore::Trigger> triggers;
    for (const QString& key : Text::graphemes(typed)) {
        box += key;
        m_buffer = Text::graphemeTail(m_buffer + key.toLower(), bufferMost);
        if (triggers.isEmpty()) triggers = m_lenses.triggers();
        const auto trigger = match(triggers);
        if (!trigger) continue;
        m_buffer.clear();
        if (const auto text = m_lenses.expansion(trigger->name))
            box = Text::graphemeCut(box, Text::graphemeCount(box) - Text::graphemeCount(trigger->abbrev)) + *text;
    }
    return box;
}
