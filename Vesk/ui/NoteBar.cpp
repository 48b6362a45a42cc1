/*
 * A bar that asks a callback for its text and shows itself only while the callback gives one. The
 * constructor sets up the tint, icon and label and asks for the first time. After that event()
 * finds the window the bar sits in and puts a filter on it, and eventFilter() asks again at each
 * show of that window.
 */
#include "ui/NoteBar.h"

#include "ui/Symbols.h"
#include "ui/ToneColor.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

namespace {
const QColor orange(0xff, 0x95, 0x00);
}

NoteBar::NoteBar(Note note, QWidget* parent) : QFrame(parent), m_note(std::move(note))
{
    setAutoFillBackground(true);
    // The window's own background, tinted orange.
    ToneColor::follow(
        this,
        [](Palette::Tone, const QPalette& inherited) {
            const QColor base = inherited.color(QPalette::Window);
            // 84 parts window colour to 16 parts orange, channel by channel: a white window gives
            // about (255, 238, 214).
            return QColor::fromRgbF(base.redF() * 0.84f + orange.redF() * 0.16f, base.greenF() * 0.84f + orange.greenF() * 0.16f,
                                    base.blueF() * 0.84f + orange.blueF() * 0.16f);
        },
        QPalette::Window);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(8);
    m_icon = new QLabel(this);
    m_icon->setPixmap(Symbols::icon(QStringLiteral("exclamationmark.triangle.fill"), orange, 16).pixmap(16, 16));
    m_icon->setAccessibleName(QStringLiteral("Warning"));
    m_text = new QLabel(this);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(m_icon, 0, Qt::AlignTop);
    row->addWidget(m_text, 1);
    refresh();
}

void NoteBar::refresh()
{
    const std::optional<QString> note = m_note ? m_note() : std::nullopt;
    m_text->setText(note.value_or(QString()));
    setAccessibleName(note.value_or(QString()));
    // Visibility follows whether there is a note, not its text: an empty string still shows the
    // bar.
    setVisible(note.has_value());
}

QString NoteBar::text() const { return m_text->text(); }

bool NoteBar::event(QEvent* event)
{
    // Polished when its window is first shown, hidden or not: from then on it hears
    // each show of that window.
    if ((event->type() == QEvent::Polish || event->type() == QEvent::ParentChange) && window() != this
        && window() != m_watched) {
        // The bar has moved to another window. A watched window destroyed meanwhile reads as null
        // here.
        if (m_watched) m_watched->removeEventFilter(this);
        m_watched = window();
        m_watched->installEventFilter(this);
    }
    return QFrame::event(event);
}

bool NoteBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_watched && event->type() == QEvent::Show) refresh();
    return QFrame::eventFilter(watched, event);
}
