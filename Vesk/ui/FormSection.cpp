#include "ui/FormSection.h"

#include "ui/SecondaryLabel.h"
#include "ui/Panel.h"
#include "app/Palette.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

namespace {

class Card : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const Palette::Tone tone = Palette::tone(palette());
        Panel::paint(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, Palette::fill(tone), QPen(Palette::edge(tone), 1));
    }
};

// The line above a row; it hides with its row, so a form can hide rows.
class Hairline : public QWidget {
public:
    Hairline(QWidget* parent, QWidget* row) : QWidget(parent)
    {
        setFixedHeight(1);
        // Only a row hidden on purpose hides its line; a row not yet shown has not been.
        setVisible(!(row->testAttribute(Qt::WA_WState_ExplicitShowHide) && row->isHidden()));
        row->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ShowToParent) setVisible(true);
        else if (event->type() == QEvent::HideToParent) setVisible(false);
        return QWidget::eventFilter(watched, event);
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(rect().adjusted(12, 0, 0, 0), Palette::edge(Palette::tone(palette())));
    }
};

}  // namespace

FormSection::FormSection(const QString& header, QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    m_header = new QLabel(header, this);
    QFont f = m_header->font();
    f.setWeight(QFont::DemiBold);
    m_header->setFont(f);
    m_header->setContentsMargins(12, 0, 0, 0);
    m_header->setVisible(!header.isEmpty());
    column->addWidget(m_header);
    m_card = new Card(this);
    m_rows = new QVBoxLayout(m_card);
    m_rows->setContentsMargins(12, 6, 12, 6);
    m_rows->setSpacing(6);
    column->addWidget(m_card);
    m_footer = new SecondaryLabel({}, this, 0.9);
    m_footer->setContentsMargins(12, 0, 12, 0);
    m_footer->hide();
    column->addWidget(m_footer);
}

void FormSection::addRow(QWidget* row)
{
    if (m_rows->count() > 0) m_rows->addWidget(new Hairline(m_card, row));
    row->setParent(m_card);
    m_rows->addWidget(row);
}

void FormSection::setHeader(const QString& text)
{
    m_header->setText(text);
    m_header->setVisible(!text.isEmpty());
}

void FormSection::setFooter(const QString& text)
{
    m_footer->setText(text);
    m_footer->setVisible(!text.isEmpty());
}

QWidget* FormSection::labelled(const QString& label, QWidget* control, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 2, 0, 2);
    line->setSpacing(10);
    auto* name = new QLabel(label, row);
    name->setMinimumWidth(150);
    name->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    control->setParent(row);
    // A screen reader names the control by the label beside it; a drop-down, whose own
    // name on this desktop is its value, by the label it is labelled by.
    if (control->accessibleName().isEmpty()) control->setAccessibleName(label);
    name->setBuddy(control);
    // The name reads on the line of the control's first line: a text's own top, or the
    // middle of a one-line field (a taller control, a list or an editor, by its first row).
    int top = 0;
    if (auto* text = qobject_cast<QLabel*>(control)) {
        top = text->contentsMargins().top() + text->margin();
    } else {
        const int oneLine = QLineEdit().sizeHint().height();
        const int height = control->sizeHint().height();
        top = std::max(0, (std::min(height, oneLine) - name->sizeHint().height()) / 2);
    }
    name->setContentsMargins(0, top, 0, 0);
    line->addWidget(name, 0, Qt::AlignTop);
    line->addWidget(control, 1, Qt::AlignTop);
    return row;
}
