/*
 * Draws a numbered instruction line: a painted number, then words and accent-coloured chips side
 * by side. A chip derives its size from its text and font, and the layout keeps it at that size.
 * The line takes over the widgets it is given and brings its labels to the chips' text size.
 */
#include "setup/view/BotStep.h"
#include "setup/view/MirelSetupParts.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace {


QFont chipFont()
{
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setPixelSize(MirelSetupParts::calloutPixels);
    f.setWeight(QFont::Medium);
    return f;
}

// The step's number, white on an accent circle of 18 points.
class NumberDot final : public QWidget {
public:
    NumberDot(int n, QWidget* parent) : QWidget(parent), m_n(n) { setFixedSize(18, 18); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(palette().color(QPalette::Highlight));
        p.drawEllipse(QRectF(rect()));
        QFont f = font();
        f.setPixelSize(10);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(rect(), Qt::AlignCenter, QString::number(m_n));
    }

private:
    int m_n;
};

}  // namespace

Chip::Chip(const QString& text, QWidget* parent) : QWidget(parent), m_text(text)
{
    setFont(chipFont());
    // Fixed both ways, so a layout does not stretch the tinted background beyond sizeHint().
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text);
}

void Chip::setText(const QString& text)
{
    // MirelSetupView calls this on each refresh, so equal text returns before it causes a new
    // layout. After a real change updateGeometry() announces the new width, and update() repaints
    // even if the size stays the same.
    if (text == m_text) return;
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

QSize Chip::sizeHint() const
{
    const QFontMetrics fm(font());
    // Leaves 6 pixels on each side and 1 above and below: text 40 wide and 15 high gives 52 by 17.
    return {fm.horizontalAdvance(m_text) + 12, fm.height() + 2};
}

void Chip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor accent = palette().color(QPalette::Highlight);
    QColor fill = accent;
    fill.setAlphaF(0.14f);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 5, 5);
    p.fillPath(path, fill);
    p.setPen(accent);
    p.drawText(rect(), Qt::AlignCenter, m_text);
}

BotStep::BotStep(int n, const QList<QWidget*>& content, QWidget* parent) : QWidget(parent), m_n(n)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(new NumberDot(n, this), 0, Qt::AlignVCenter);
    for (QWidget* w : content) {
        // The step becomes the owner and deletes the widget with itself, so callers pass new
        // widgets and do not delete them.
        w->setParent(this);
        // A Chip is not a QLabel, so it skips this and keeps its own fixed-width font.
        if (auto* label = qobject_cast<QLabel*>(w)) {
            QFont f = label->font();
            f.setPixelSize(MirelSetupParts::calloutPixels);
            label->setFont(f);
        }
        row->addWidget(w, 0, Qt::AlignVCenter);
    }
    row->addStretch();
}
