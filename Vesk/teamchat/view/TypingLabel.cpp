/*
 * Lays a small caption and the typing dots side by side, both in the palette's highlight colour.
 * The colour is read once, while the label is built; later calls change only the text.
 */
#include "teamchat/view/TypingLabel.h"

#include "teamchat/view/TypingDots.h"

#include <QHBoxLayout>
#include <QLabel>

TypingLabel::TypingLabel(const QString& text, QWidget* parent) : QWidget(parent), m_label(new QLabel(text, this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(3);
    QFont caption = m_label->font();
    caption.setPixelSize(10);
    m_label->setFont(caption);
    const QColor accent = palette().color(QPalette::Highlight);
    QPalette pal = m_label->palette();
    pal.setColor(QPalette::WindowText, accent);
    m_label->setPalette(pal);
    row->addWidget(m_label);
    row->addWidget(new TypingDots(accent, 3.5, this), 0, Qt::AlignVCenter);
    // The stretch takes up spare width, so the dots stay next to the text when the label is made
    // wider.
    row->addStretch();
}

void TypingLabel::setText(const QString& text)
{
    m_label->setText(text);
}

QString TypingLabel::text() const
{
    return m_label->text();
}
