/*
 * Holds the pane the settings window shows and signals when it changes. The constructor reads
 * first() once, so setting first() later does not move an existing navigator.
 */
#include "app/SettingsNav.h"

#include "base/Owner.h"

std::optional<SettingsPane>& SettingsNav::first()
{
    static std::optional<SettingsPane> pane;
    return pane;
}

SettingsNav& SettingsNav::shared()
{
    return Owner::current().get<SettingsNav>([] { return new SettingsNav(); });
}

SettingsNav::SettingsNav(QObject* parent)
    : QObject(parent), m_pane(first().value_or(SettingsPane(SettingsPane::general)))
{
}

void SettingsNav::setPane(std::optional<SettingsPane> pane)
{
    const auto same = [](std::optional<SettingsPane> a, std::optional<SettingsPane> b) {
        return a.has_value() == b.has_value() && (!a || SettingsPane::Value(*a) == SettingsPane::Value(*b));
    };
    // Two empty values count as equal. Staying silent when nothing changed lets a listener set the
    // same pane again without a loop.
    if (same(pane, m_pane)) return;
    m_pane = pane;
    Q_EMIT paneChanged();
}
