/*
 * Builds a switch for each feature that PaneTexts lists, plus a version picker, status and policy
 * rows and two labs switches. The constructor files each feature's widgets under the feature's
 * numeric value, and refresh() reads the list again and finds them by that value, so their order
 * in the list does not matter. Clicks on features go to Features, clicks on labs switches to
 * SettingsBindings.
 */
#include "settings/view/FeaturesPane.h"

#include "app/Features.h"
#include "settings/PaneTexts.h"
#include "settings/SettingsBindings.h"
#include "ui/FormSection.h"
#include "ui/SecondaryLabel.h"
#include "ui/ToggleSwitch.h"

#include <QComboBox>
#include <QLabel>

namespace {
const QString circleAskKey = QStringLiteral("labs.circleAskKey");
// ChiefPane reads the same key through a literal of its own, so a change here must be made there
// too, or that pane stops following this switch.
const QString chief = QStringLiteral("labs.chief");
}  // namespace

FeaturesPane::FeaturesPane(SettingsBindings& bindings, QWidget* parent) : PaneForm(parent), m_bindings(bindings)
{
    FormSection* features = addSection(QStringLiteral("Features"));
    // Starts without choices; refresh() supplies them. Their values are Booleans, which is why the
    // callback can turn the picked value into the preview flag with toBool().
    m_version = addPicker(features, QStringLiteral("Version"),
                          [](const QVariant& v) { Features::shared().setVorlitPreview(v.toBool()); });
    m_version.box->setToolTip(PaneTexts::versionHelp());
    for (const PaneTexts::FeatureGroup& group : PaneTexts::featureGroups()) {
        auto* header = new SecondaryLabel(group.header, features, 0.9);
        QFont f = header->font();
        f.setWeight(QFont::DemiBold);
        header->setFont(f);
        header->setContentsMargins(0, 4, 0, 0);
        features->addRow(header);
        for (const PaneTexts::FeatureRow& row : group.rows) {
            // The callback outlives this loop, so it captures a copy of the feature and not a
            // reference into the list.
            const Feature feature = row.feature;
            // insert() replaces an earlier entry with the same key, so a feature should be listed
            // in one row only; of two rows, refresh() would reach just the later one.
            m_features.insert(int(Feature::Value(feature)),
                              addToggle(features, row.label, [feature](bool on) { Features::set(feature, on); }));
        }
    }
    m_statusRow = FormSection::labelled(QStringLiteral("Status page"), m_status = new QLabel, features);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_statusRow->setToolTip(QStringLiteral("Read-only. localhost on this computer; the 100.x address from any device "
                                           "on your Tailscale network"));
    features->addRow(m_statusRow);
    m_policyRow = FormSection::labelled(QStringLiteral("Policy"), m_policy = new QLabel, features);
    features->addRow(m_policyRow);
    features->setFooter(PaneTexts::featuresFooter());

    FormSection* labs = addSection(QStringLiteral("Labs"));
    m_circleAsk = addToggle(labs, QStringLiteral("Circle + ask: a question box after each capture"),
                            [this](bool on) { m_bindings.setLabs(circleAskKey, on); });
    m_chief = addToggle(labs, QStringLiteral("Calendar and inbox for agents"),
                        [this](bool on) { m_bindings.setLabs(chief, on); });
    labs->setFooter(QStringLiteral("Built, not finished. Off by default; nothing is deleted when off."));
    refresh();
}

void FeaturesPane::refresh()
{
    set(m_version.box, {{true, QStringLiteral("Quenbar (lite)")}, {false, QStringLiteral("Tromble (full)")}},
        Features::shared().vorlitPreview());
    for (const PaneTexts::FeatureGroup& group : PaneTexts::featureGroups())
        for (const PaneTexts::FeatureRow& row : group.rows) {
            // value() returns an empty Toggle for an unknown key. A feature that joins the list
            // after the constructor ran therefore has a null toggle and is skipped.
            const Toggle t = m_features.value(int(Feature::Value(row.feature)));
            if (!t.toggle) continue;
            t.label->setText(row.label);
            set(t.toggle, row.on);
            t.toggle->setEnabled(row.enabled);
            t.label->setEnabled(row.enabled);
            t.row->setToolTip(row.help);
        }
    // The status server lands with the phone: no edition allows its page yet.
    m_statusRow->setVisible(Features::on(Feature::webStatus));
    // The policy is optional: without one the row is hidden and its old text left alone, since
    // nobody sees it.
    const auto policy = PaneTexts::policyRow();
    m_policyRow->setVisible(policy.has_value());
    if (policy) {
        m_policy->setText(policy->value);
        m_policyRow->setToolTip(policy->help);
    }
    set(m_circleAsk.toggle, m_bindings.labs(circleAskKey));
    set(m_chief.toggle, m_bindings.labs(chief));
}
