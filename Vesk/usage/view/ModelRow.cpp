/*
 * Lays out five text cells as one table row, for the header as well as for the data. Fixed widths
 * for the last four columns keep separate rows lined up, while the name takes the rest. set()
 * stores the row and fills the cells; painting, colouring and the tapped signal then use the
 * stored row.
 */
#include "usage/view/ModelRow.h"

#include "usage/UsageFormat.h"
#include "usage/view/UsageStyle.h"
#include "ui/Panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace {
// The first entry is not read, because the name column stretches.
const int kWidths[] = {0, 56, 56, 50, 96};
const QString kDash = QStringLiteral("\u2013");

// A missing count shows as a dash, so it can be told from a real zero.
QString tokens(const std::optional<qint64>& n)
{
    return n ? UsageFormat::shortText(*n) : kDash;
}
}  // namespace

ModelRow::ModelRow(bool header, QWidget* parent) : QWidget(parent), m_header(header)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, header ? 0 : 4, 8, 4);
    row->setSpacing(0);
    for (int c = 0; c < 5; ++c) {
        auto* cell = new QLabel(this);
        cell->setTextFormat(Qt::PlainText);
        if (header) {
            UsageStyle::style(cell, UsageStyle::Text::caption, QFont::DemiBold, UsageStyle::Tone::secondary);
            cell->setText(ActivityModels::kHeader[c]);
        } else {
            UsageStyle::style(cell, UsageStyle::Text::callout);
        }
        if (c == 0) {
            cell->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            row->addWidget(cell, 1);
        } else {
            cell->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            cell->setFixedWidth(kWidths[c]);
            row->addWidget(cell);
        }
        m_cells.append(cell);
    }
    if (!header) setCursor(Qt::PointingHandCursor);
}

void ModelRow::set(const ActivityModels::Row& row)
{
    m_row = row;
    m_cells[0]->setText(row.name);
    m_cells[1]->setText(tokens(row.input));
    m_cells[2]->setText(tokens(row.output));
    m_cells[3]->setText(row.share);
    m_cells[4]->setText(UsageFormat::shortText(row.claude));
    const bool saved = row.kind == ActivityModels::Row::Kind::saved;
    // Needs m_row to be set already, as the colours depend on its kind.
    colourCells();
    setToolTip(row.help);
    setCursor(saved ? Qt::ArrowCursor : Qt::PointingHandCursor);
    update();
}

void ModelRow::colourCells()
{
    // The header keeps the colours its style gave it.
    if (m_header) return;
    const bool saved = m_row.kind == ActivityModels::Row::Kind::saved;
    for (int c = 0; c < 5; ++c) {
        QPalette p = m_cells[c]->palette();
        // Saved rows are secondary throughout; in other rows only the last column is.
        p.setColor(QPalette::WindowText, saved || c == 4 ? UsageStyle::secondary(this) : palette().color(QPalette::WindowText));
        m_cells[c]->setPalette(p);
    }
}

void ModelRow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The cells carry palettes of their own, so a new palette on the row has to be passed on by
    // hand.
    if (event->type() == QEvent::PaletteChange) colourCells();
}

QString ModelRow::cell(int column) const
{
    // value() gives null for a column out of range, which makes the answer an empty string.
    return m_cells.value(column) ? m_cells[column]->text() : QString();
}

void ModelRow::paintEvent(QPaintEvent*)
{
    // The row paints before its child labels, so the highlight lies behind the text.
    if (m_header || !m_row.selected) return;
    QPainter p(this);
    QColor fill = UsageStyle::secondary(this);
    fill.setAlphaF(0.18);
    Panel::paint(p, QRectF(rect()), 5, fill);
}

void ModelRow::mouseReleaseEvent(QMouseEvent* event)
{
    // A release comes to the widget that was pressed even when the pointer has left it, so the
    // position check lets the user drag off to cancel. Saved rows send the signal too; the
    // receiver decides what it means.
    if (!m_header && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit tapped(m_row);
    QWidget::mouseReleaseEvent(event);
}
