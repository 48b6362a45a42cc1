/*
 * Makes thin horizontal lines in four ways: two frames, a widget that paints itself and a widget
 * with a filled background. rule() reads the palette at each paint and so follows a theme change,
 * while faint() and solid() keep the colour set when they are made. The parent owns the line;
 * without one, the caller does.
 */
#include "ui/Divider.h"

#include <QFrame>
#include <QPainter>

namespace Divider {
namespace {

class Rule final : public QWidget {
public:
    Rule(double alpha, QWidget* parent) : QWidget(parent), m_alpha(alpha) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QColor colour = palette().color(QPalette::WindowText);
        colour.setAlphaF(float(m_alpha));
        QPainter(this).fillRect(rect(), colour);
    }

private:
    double m_alpha;
};

}  // namespace

QFrame* line(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    // A plain frame line is drawn in the widget's foreground role, so this picks its colour.
    line->setForegroundRole(QPalette::Mid);
    return line;
}

QFrame* faint(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("color: rgba(128,128,128,0.3);"));
    return line;
}

QWidget* rule(double alpha, QWidget* parent)
{
    return new Rule(alpha, parent);
}

QWidget* solid(const QColor& colour, QWidget* parent)
{
    auto* line = new QWidget(parent);
    line->setFixedHeight(1);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, colour);
    line->setPalette(palette);
    // A plain child widget does not fill its background unless told to.
    line->setAutoFillBackground(true);
    return line;
}

}  // namespace Divider
