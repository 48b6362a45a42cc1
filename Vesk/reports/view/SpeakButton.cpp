/*
 * Toggles the reading aloud of one text, with the state of what is being read kept in Voice and
 * not in the button. press() only asks the voice to speak or stop; the label and icon change in
 * follow(), when the voice announces a new speaking ID. So a button also falls back to "Read
 * aloud" when the voice turns silent or moves to another ID.
 */
#include "reports/view/SpeakButton.h"

#include "app/Palette.h"
#include "reports/view/RunStyle.h"
#include "ui/Symbols.h"
#include "voice/Voice.h"

#include <QEvent>

SpeakButton::SpeakButton(const QString& id, const QString& text, Voice& voice, QWidget* parent)
    : QToolButton(parent), m_id(id), m_text(text), m_voice(voice)
{
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setFont(RunStyle::caption(font()));
    setCursor(Qt::PointingHandCursor);
    ToneColor::follow(this, ToneColor::secondary(), QPalette::ButtonText);
    connect(&m_voice, &Voice::speakingIDChanged, this, &SpeakButton::follow);
    connect(this, &QToolButton::clicked, this, &SpeakButton::press);
    // The voice may already be reading this ID when the button is made, so the first state is read
    // here and not left to the signal.
    follow();
}

SpeakButton::SpeakButton(const QString& id, const QString& text, QWidget* parent)
    : SpeakButton(id, text, Voice::shared(), parent)
{
}

// An empty speakingID is silence and never matches.
bool SpeakButton::speaking() const { return !m_voice.speakingID().isEmpty() && m_voice.speakingID() == m_id; }

void SpeakButton::follow()
{
    const bool on = speaking();
    QToolButton::setText(on ? QStringLiteral("Stop") : QStringLiteral("Read aloud"));
    setIcon(Symbols::icon(on ? QStringLiteral("stop.fill") : QStringLiteral("speaker.wave.2"),
                          Palette::secondary(Palette::tone(palette())), 14));
}

void SpeakButton::changeEvent(QEvent* event)
{
    QToolButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) follow();
}

void SpeakButton::press()
{
    if (speaking()) m_voice.stop();
    else m_voice.speak(m_text, m_id);
}
