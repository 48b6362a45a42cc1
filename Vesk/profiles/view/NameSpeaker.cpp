/*
 * A tool button that hands its stored name and voice to NameSpeech when clicked, and is enabled or
 * disabled by what NameSpeech reports as available.
 */
#include "profiles/view/NameSpeaker.h"

#include "app/Palette.h"
#include "profiles/NameSpeech.h"
#include "ui/PaletteFollow.h"

#include <QEvent>

NameSpeaker::NameSpeaker(const QString& name, const std::optional<QString>& voice, QWidget* parent)
    : QToolButton(parent), m_name(name), m_voice(voice)
{
    setAutoRaise(true);
    setToolTip(QStringLiteral("How it's said"));
    setAccessibleName(QStringLiteral("Hear the name"));
    PaletteFollow::icon(this, QStringLiteral("speaker.wave.2"), 14);
    connect(this, &QAbstractButton::clicked, this, [this] { NameSpeech::speak(m_name, m_voice); });
    refresh();
}

void NameSpeaker::refresh() { setEnabled(NameSpeech::available()); }

void NameSpeaker::showEvent(QShowEvent* event)
{
    QToolButton::showEvent(event);
    refresh();
}

void NameSpeaker::changeEvent(QEvent* event)
{
    QToolButton::changeEvent(event);
    // ActivationChange comes both when the window gains and when it loses activation, so
    // availability is read at either.
    if (event->type() == QEvent::ActivationChange) refresh();
}
