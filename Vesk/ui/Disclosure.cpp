/*
 * Stacks a checkable title row over a body that is hidden until expanded. A click checks the
 * button, whose toggled signal calls setExpanded; a call from code goes the other way and checks
 * the button. By either route the button, the body and m_expanded end up agreeing, and
 * expandedChanged goes out once. Callers fill the body through content().
 */
#include "ui/Disclosure.h"

#include "app/Palette.h"
#include "ui/Symbol.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The whole title row is one button, so a click anywhere on it toggles.
class HeaderButton final : public QAbstractButton {
public:
    HeaderButton(QWidget* header, QWidget* parent) : QAbstractButton(parent)
    {
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(14, 0, 0, 0);
        row->setSpacing(0);
        // Covers the header's children too, so nothing inside the header can be clicked for
        // itself.
        header->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Adding the header to the row's layout makes it a child of the button, which then owns
        // it.
        row->addWidget(header, 0, Qt::AlignLeft);
        row->addStretch();
    }
    QSize sizeHint() const override { return layout()->sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal h = height();
        // The origin moves to the chevron's centre, so that rotating turns it in place, from right
        // to down. It spans 1 to 9 across, within the row's left margin of 14.
        p.translate(5, h / 2);
        if (isChecked()) p.rotate(90);
        m_chevron.paint(&p, QRectF(-4, -4, 8, 8), Palette::secondary(Palette::tone(palette())));
    }

private:
    const Symbol m_chevron{QStringLiteral("chevron.right")};
};

// The words of the header's labels, which the title row is heard by.
QString wordsOf(QWidget* header)
{
    QList<QLabel*> labels = header->findChildren<QLabel*>();
    // findChildren looks below the header and not at it, so a header that is itself a label is
    // added by hand.
    if (auto* label = qobject_cast<QLabel*>(header)) labels.prepend(label);
    QStringList words;
    for (QLabel* l : std::as_const(labels))
        if (!l->text().trimmed().isEmpty()) words << l->text().trimmed();
    return words.join(QLatin1Char(' '));
}

}  // namespace

Disclosure::Disclosure(QWidget* header, QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    m_toggle = new HeaderButton(header, this);
    // The button has no text of its own to be named by. The words are read once, so a later change
    // to a label does not reach the name.
    m_toggle->setAccessibleName(wordsOf(header));
    column->addWidget(m_toggle);
    m_body = new QWidget(this);
    m_content = new QVBoxLayout(m_body);
    m_content->setContentsMargins(14, 0, 0, 0);
    column->addWidget(m_body);
    m_body->setVisible(false);
    connect(m_toggle, &QAbstractButton::toggled, this, &Disclosure::setExpanded);
}

void Disclosure::setExpanded(bool on)
{
    if (m_expanded == on) return;
    // Set before setChecked, whose toggled signal calls back into this method: the inner call then
    // finds the state already equal and returns. Set after it, expandedChanged would go out twice.
    m_expanded = on;
    m_toggle->setChecked(on);
    m_body->setVisible(on);
    Q_EMIT expandedChanged(on);
}
