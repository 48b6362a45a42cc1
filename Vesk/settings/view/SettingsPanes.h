#pragma once
#include "app/SettingsPane.h"

#include <QString>
#include <functional>

class QWidget;

// The panes that other areas build (chats, support, and those to come): each
// area adds its pane's factory at start, so the settings window needs to know
// none of them. A pane without a factory shows an empty form under its title.
namespace SettingsPanes {

using Factory = std::function<QWidget*(QWidget* parent)>;

void add(SettingsPane pane, Factory factory);
// The pane's factory; empty when no area added one.
Factory factory(SettingsPane pane);

// Rows that other areas place inside a pane built here, by slot name: each
// area adds its row's factory at start. A slot without one shows nothing.
void addRow(const QString& slot, Factory factory);
Factory row(const QString& slot);
// The relay address field of the Assistant pane.
inline const QString relayRow = QStringLiteral("relay");

}  // namespace SettingsPanes
