/*
 * Shows the panel where the user types a goal, and keeps the state's goal in step with the field
 * on each edit. Return and Esc then only have to call the guide, which needs no text passed to it.
 */
#include "guide/view/GuideAskView.h"

#include "app/AppName.h"
#include "app/Palette.h"
#include "guide/Guide.h"
#include "guide/view/GuideFields.h"
#include "ui/Panel.h"
#include "ui/Symbol.h"
#include "ui/ToneColor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

class Hand : public QWidget {
public:
    Hand() : m_symbol(QStringLiteral("hand.point.up.left")) { setFixedSize(24, 24); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        m_symbol.paint(&p, rect(), Palette::system(Palette::System::pink));
    }

private:
    Symbol m_symbol;
};

}  // namespace

GuideAskView::GuideAskView(GuideState* state, QWidget* parent) : QWidget(parent), m_state(state)
{
    // Leaves the corners outside the rounded panel clear, since paintEvent fills only the panel's
    // shape.
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedWidth(width);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(8);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(new Hand, 0, Qt::AlignVCenter);
    m_field = new GuideField(1, 8, placeholder(state->appName));
    m_field->setObjectName(QStringLiteral("goal"));
    m_field->setFrameShape(QFrame::NoFrame);
    QFont big = m_field->font();
    // pointSizeF() is -1 for a font sized in pixels; such a font keeps its size instead of getting
    // a negative one.
    if (big.pointSizeF() > 0) big.setPointSizeF(big.pointSizeF() * 1.35);
    m_field->setFont(big);
    QPalette fp = m_field->palette();
    // Lets the panel's fill show through the field.
    fp.setColor(QPalette::Base, Qt::transparent);
    m_field->setPalette(fp);
    // Filled before textChanged is connected, so putting the stored goal in does not write it back
    // to the state.
    m_field->setPlainText(state->goal());
    connect(m_field, &QPlainTextEdit::textChanged, this, [this] {
        // The pointer turns null when the state is destroyed, so an edit after that is ignored.
        if (m_state) m_state->setGoal(m_field->toPlainText());
    });
    m_field->onReturn = [] { Guide::begin(); };
    m_field->onEscape = [] { Guide::close(); };
    row->addWidget(m_field, 1);
    column->addLayout(row);
    auto* hintLabel = new QLabel(hint());
    hintLabel->setWordWrap(true);
    QFont small = hintLabel->font();
    if (small.pointSizeF() > 0) small.setPointSizeF(small.pointSizeF() * 0.85);
    hintLabel->setFont(small);
    ToneColor::follow(hintLabel, ToneColor::secondaryText());
    column->addWidget(hintLabel);
}

QString GuideAskView::placeholder(const QString& appName)
{
    return QStringLiteral("What do you want to do in ") + appName + QStringLiteral("?");
}

QString GuideAskView::hint()
{
    return AppName::shown() + QStringLiteral(" numbers every step on the screen. You do the clicking. Esc to cancel.");
}

void GuideAskView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-point inset keeps the one-point outline, which is drawn centred on its path, wholly
    // inside the widget.
    Panel::paint(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, Palette::fill(), QPen(Palette::edge(), 1));
}

void GuideAskView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Asked for on every show, so a panel that was hidden and comes back can be typed into at
    // once.
    m_field->setFocus();
}
