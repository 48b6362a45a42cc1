/*
 * Paints a fixed-size status mark from two flags: set() stores them, updates the accessible name
 * and asks for a repaint, and paintEvent() picks the drawing, done before optional.
 */
#include "setup/view/SetupMark.h"

#include "app/Palette.h"

#include <QPainter>

SetupMark::SetupMark(QWidget* parent) : QWidget(parent)
{
    setFixedSize(24, 24);
    setAccessibleName(QStringLiteral("To do"));
}

void SetupMark::set(bool done, bool optional)
{
    // An unchanged state causes no repaint and no new accessible name.
    if (done == m_done && optional == m_optional) return;
    m_done = done;
    m_optional = optional;
    setAccessibleName(done ? QStringLiteral("Done") : optional ? QStringLiteral("Optional") : QStringLiteral("To do"));
    update();
}

void SetupMark::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (m_done) {
        m_check.paint(&p, box, Palette::system(Palette::System::green));
        return;
    }
    const QColor secondary = Palette::secondary(Palette::tone(palette()));
    if (!m_optional) {
        m_circle.paint(&p, box, secondary);
        return;
    }
    // No themed dashed circle: drawn here.
    QPen pen(secondary, 1.8);
    // Dash lengths count in pen widths: 2.2 × 1.8 gives strokes of about 4 px, 2.0 × 1.8 gaps of
    // 3.6 px.
    pen.setDashPattern({2.2, 2.0});
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(box.adjusted(1.5, 1.5, -1.5, -1.5));
}
