/*
 * Decides whether a feature may run and whether it is switched on, and announces changes. A
 * question passes through layers: on() asks allowed(), which asks inEdition() first, and only then
 * is the user's stored switch read. The checks are static, while the shared instance holds the
 * lite preview flag, the version counter and the signals.
 */
#include "app/Features.h"

#include "base/Owner.h"
#include "app/Flavor.h"
#include "app/Policy.h"
#include "platform/Defaults.h"

namespace {
const SettingKey<bool> vorlitPreviewKey{"vorlitPreview", false};
}  // namespace

Features& Features::shared()
{
    return Owner::current().get<Features>([] { return new Features(); });
}

Features::Features(QObject* parent) : QObject(parent)
{
    m_vorlitPreview = Defaults::shared().get(vorlitPreviewKey);
}

void Features::bump()
{
    // The counter moves before the signals go out, so a handler that reads version() sees the new
    // number.
    ++m_version;
    Q_EMIT versionChanged();
    Q_EMIT changedNote();
}

void Features::setVorlitPreview(bool on)
{
    if (on == m_vorlitPreview) return;
    m_vorlitPreview = on;
    Defaults::shared().set(vorlitPreviewKey, on);
    bump();
}

bool Features::inEdition(Feature feature)
{
    static const FeatureSet withheld{Feature::board, Feature::webStatus, Feature::location, Feature::guide};
    // Guide is missing from this set: tavlin offers it, the other editions withhold it.
    static const FeatureSet withheldInTavlin{Feature::board, Feature::webStatus, Feature::location};
    switch (Flavor::current()) {
    case Flavor::tromble: return !withheld.contains(feature);
    case Flavor::ostrilla: return Flavor::ostrillaFeatures().contains(feature) && !withheld.contains(feature);
    case Flavor::tavlin: return Flavor::tavlinFeatures().contains(feature) && !withheldInTavlin.contains(feature);
    }
    return false;
}

bool Features::allowed(Feature feature)
{
    if (!inEdition(feature)) return false;
    // While tavlin runs, tromble gives up capture and lenses, so the two don't both act on them.
    // The answer can change as tavlin starts or quits.
    if (Flavor::current() == Flavor::tromble && Flavor::tavlinTakes().contains(feature) && Flavor::tavlinRunning())
        return false;
    if (Policy::shared().disabled.contains(feature.id())) return false;
    if (shared().vorlitPreview() && !feature.vorlit()) return false;
    return true;
}

bool Features::on(Feature feature)
{
    if (!allowed(feature)) return false;
    return Defaults::shared().get(feature.setting());
}

void Features::set(Feature feature, bool on)
{
    // The user's switch as stored: setting it to what it already holds changes nothing.
    const SettingKey<bool> key = feature.setting();
    // An unset switch holds no value, so even choosing its default is written, and the choice then
    // outlasts a change of default.
    if (Defaults::shared().stored(key) == on) return;
    Defaults::shared().set(key, on);
    shared().bump();
}

void Features::postChanged()
{
    Q_EMIT shared().changedNote();
}
