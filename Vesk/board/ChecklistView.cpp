/*
 * An unchanged mode returns early, with no write and no signal; otherwise the member and the
 * stored setting are both updated before modeChanged goes out.
 */
#include "board/ChecklistView.h"

#include "platform/Defaults.h"

namespace {
const SettingKey<QString> modeKey{"checklist.mode", "table"};
}

ChecklistView::ChecklistView(QObject* parent) : QObject(parent), m_mode(Defaults::shared().get(modeKey)) {}

void ChecklistView::setMode(const QString& mode)
{
    if (mode == m_mode) return;
    m_mode = mode;
    Defaults::shared().set(modeKey, mode);
    Q_EMIT modeChanged(mode);
}
