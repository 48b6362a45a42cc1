/*
 * Shows a button naming the agents that were asked, with one block per exchange below it. A click
 * only toggles the open flag; the flag's change then runs follow, which swaps the button's symbol
 * and shows or hides the blocks, so a change made through open() takes the same path. An empty
 * list builds neither button nor blocks and hides the widget.
 */
#include "teamchat/view/AskedLine.h"

#include "app/Palette.h"
#include "ui/LinkButton.h"
#include "ui/Symbols.h"
#include "ui/ToneColor.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// One exchange on the window's background at 60 %.
class Block final : public QWidget {
public:
    Block(const Run::Asked& asked, QWidget* parent) : QWidget(parent)
    {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(8, 8, 8, 8);
        column->setSpacing(2);
        QFont caption = font();
        caption.setPixelSize(10);
        QFont medium = caption;
        medium.setWeight(QFont::Medium);
        auto* question = new QLabel(QStringLiteral("To ") + asked.name + QStringLiteral(": ") + asked.question, this);
        question->setFont(medium);
        question->setWordWrap(true);
        // A label left on automatic format could render markup found in the text instead of
        // showing the characters as written. The answer below is set the same way.
        question->setTextFormat(Qt::PlainText);
        auto* answer = new QLabel(asked.answer, this);
        answer->setFont(caption);
        answer->setWordWrap(true);
        answer->setTextFormat(Qt::PlainText);
        answer->setTextInteractionFlags(Qt::TextSelectableByMouse);
        ToneColor::follow(answer, ToneColor::secondary());
        column->addWidget(question);
        column->addWidget(answer);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Worked out at each paint rather than stored, so the block follows a switch between light
        // and dark.
        QColor fill = Palette::background(Palette::tone(palette()));
        fill.setAlphaF(0.6f);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 8, 8);
        p.fillPath(shape, fill);
    }
};

}  // namespace

QString AskedLine::title(const QList<Run::Asked>& asked)
{
    QStringList names;
    for (const Run::Asked& a : asked) names << a.name;
    return QStringLiteral("Asked ") + names.join(QStringLiteral(", "));
}

AskedLine::AskedLine(const QList<Run::Asked>& asked, QWidget* parent) : QWidget(parent), m_asked(asked)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    // The early return leaves m_button null and the flag unconnected. That keeps follow, which
    // uses the button without a check, from running for an empty list; callers of button() get
    // null then.
    if (m_asked.isEmpty()) {
        setVisible(false);
        return;
    }
    m_button = new LinkButton(title(m_asked), LinkButton::Ink::secondary, this);
    QFont caption = m_button->font();
    caption.setPixelSize(10);
    m_button->setFont(caption);
    column->addWidget(m_button, 0, Qt::AlignLeft);
    for (const Run::Asked& a : m_asked) {
        m_blocks << new Block(a, this);
        column->addWidget(m_blocks.last());
    }
    connect(m_button, &LinkButton::clicked, this, [this] { m_open.toggle(); });
    connect(&m_open, &TeamFlag::onChanged, this, &AskedLine::follow);
    // No click has happened yet, so the folded look is applied directly; without it the blocks
    // would appear together with their parent.
    follow(false);
}

void AskedLine::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) update();
}

void AskedLine::follow(bool open)
{
    m_button->setSymbol(open ? QStringLiteral("chevron.down") : QStringLiteral("person.2.fill"));
    for (QWidget* block : m_blocks) block->setVisible(open);
}
