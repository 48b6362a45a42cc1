/*
 * Shows the assistant's name with a fixed suffix, rebuilt whole by follow().
 */
#include "ui/AssistantName.h"

#include "app/Mirel.h"
#include "platform/Defaults.h"

AssistantName::AssistantName(const QString& suffix, const QFont& font, QWidget* parent)
    : QLabel(parent), m_suffix(suffix)
{
    setFont(font);
    setWordWrap(false);
    setTextFormat(Qt::PlainText);
    follow();
    // The new value is ignored: follow() reads Mirel::name(), as at the start.
    Defaults::shared().watch(Mirel::nameKey, this, [this](const QString&) { follow(); });
}

void AssistantName::follow() { setText(Mirel::name() + m_suffix); }
