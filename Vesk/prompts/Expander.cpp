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
#include "platform/AppRegistry.h"
#include "platform/Defaults.h"
#include "platform/KeySynth.h"
#include "platform/ModifierFlags.h"
#include "platform/PermissionProbe.h"

#include <QPointer>

static_assert(Expander::returnBlockers == ModifierFlags::mask);
static_assert(Expander::expansionBlockers == (ModifierFlags::control | ModifierFlags::option | ModifierFlags::command));

namespace {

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
    if (m_pending) KeySynth::shared().release();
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
    // Taken while the keyboard is held: it comes again, and counts then.
    if (key.withheld) {
        finish();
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
    for (const LensStore::Trigger& trigger : m_lenses.triggers()) {
        if (trigger.abbrev.isEmpty() || !m_buffer.endsWith(trigger.abbrev.toLower())) continue;
        expand(trigger);
        return;
    }
}

void Expander::expand(const LensStore::Trigger& trigger)
{
    m_buffer.clear();
    const int erase = Text::graphemeCount(trigger.abbrev);
    // Held, the keys typed from here on wait for the lens; those already on their way
    // into Claude are read first, and follow the lens in its paste.
    if (KeySynth::shared().hold()) {
        m_pending = Pending{trigger.name, erase, {}, false};
        QMetaObject::invokeMethod(this, &Expander::finish, Qt::QueuedConnection);
        return;
    }
    if (const auto text = m_lenses.expansion(trigger.name)) PasterDelivery::paste(*text, erase);
}

void Expander::finish()
{
    if (!m_pending) return;
    const Pending pending = *std::exchange(m_pending, std::nullopt);
    if (!pending.spoilt)
        if (const auto text = m_lenses.expansion(pending.name))
            PasterDelivery::paste(*text + pending.after, pending.erase + Text::graphemeCount(pending.after));
    KeySynth::shared().release();
}
