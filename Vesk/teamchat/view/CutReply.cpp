/*
 * Builds the widget for an answer that stopped partway: the heard words on top, a button and the
 * time under them, and the answer itself last, hidden at first. A click on the button only toggles
 * the flag m_open; the flag's change signal then runs follow(), which sets the button's words and
 * shows or hides the answer. Code that turns the flag through open() takes the same path as a
 * click.
 */
#include "teamchat/view/CutReply.h"

#include "app/Palette.h"
#include "base/Text.h"
#include "ui/LinkButton.h"
#include "ui/MarkdownView.h"
#include "ui/ToneColor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Two indexes close in from both ends, so marks between the words stay: ", well, yes. " becomes
// "well, yes...". Text made of marks alone leaves just "...".
QString CutReply::heardText(const QString& heard)
{
    if (heard.isEmpty()) return {};
    static const QString marks = QStringLiteral(".,;:!? ");
    qsizetype start = 0, end = heard.size();
    while (start < end && marks.contains(heard.at(start))) ++start;
    while (end > start && marks.contains(heard.at(end - 1))) --end;
    return heard.mid(start, end - start) + QStringLiteral("...");
}

// Only the rest is trimmed before counting. With 20 heard, a rest of 28 is not enough and one of
// 29 is.
bool CutReply::showsRest(const QString& heard, const QString& rest)
{
    return Text::graphemeCount(rest.trimmed()) > Text::graphemeCount(heard) + 8;
}

CutReply::CutReply(const QString& heard, const QString& rest, const QString& time, QWidget* parent)
    : QWidget(parent), m_heard(new QLabel(this)), m_button(new LinkButton({}, LinkButton::Ink::link, this)), m_rest(new MarkdownView(rest, {}, {}, this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    m_heard->setWordWrap(true);
    m_heard->setTextFormat(Qt::PlainText);
    m_heard->setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (heard.isEmpty()) {
        m_heard->setText(QStringLiteral("Cut off before answering"));
        QFont italic = m_heard->font();
        italic.setItalic(true);
        m_heard->setFont(italic);
        ToneColor::follow(m_heard, ToneColor::secondary());
    } else {
        m_heard->setText(heardText(heard));
    }
    column->addWidget(m_heard);

    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    QFont caption = m_button->font();
    caption.setPixelSize(10);
    m_button->setFont(caption);
    m_button->setVisible(showsRest(heard, rest));
    row->addWidget(m_button);
    row->addStretch(1);
    auto* stamp = new QLabel(time, this);
    QFont small = stamp->font();
    small.setPixelSize(10);
    stamp->setFont(small);
    ToneColor::follow(stamp, ToneColor::secondary(0.7f));
    row->addWidget(stamp);
    column->addLayout(row);

    m_rest->setMaximumWidth(640);
    ToneColor::follow(m_rest, ToneColor::secondary());
    ToneColor::follow(m_rest, ToneColor::secondary(), QPalette::Text);
    column->addWidget(m_rest, 0, Qt::AlignLeft);

    connect(m_button, &LinkButton::clicked, this, [this] { m_open.toggle(); });
    connect(&m_open, &TeamFlag::onChanged, this, &CutReply::follow);
    // The connection reports later changes only, so the closed state is set once by hand.
    follow(false);
}

void CutReply::follow(bool open)
{
    m_button->setText(open ? QStringLiteral("Hide the rest") : QStringLiteral("Show the rest"));
    // The two captions differ in width, so the layout is told to ask for the size again.
    m_button->updateGeometry();
    m_rest->setVisible(open);
}
