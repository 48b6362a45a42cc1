#include "ui/WrapLabel.h"

#include <QFontMetricsF>
#include <QTextDocument>

#include <cmath>

WrapLabel::WrapLabel(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    setWordWrap(true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int WrapLabel::preferredWidth() const
{
    QString plain = text();
    if (textFormat() == Qt::RichText || (textFormat() == Qt::AutoText && Qt::mightBeRichText(plain))) {
        QTextDocument document;
        document.setHtml(plain);
        plain = document.toPlainText();
    }
    const QFontMetricsF metrics(font());
    qreal widest = 0;
    for (const QString& line : plain.split(QLatin1Char('\n')))
        widest = qMax(widest, metrics.horizontalAdvance(line));
    const QMargins margins = contentsMargins();
    const int extra = margins.left() + margins.right() + 2 * margin() + qMax(0, indent());
    // A pixel of slack: the line breaker measures in whole pixels.
    const int natural = int(std::ceil(widest)) + 1 + extra;
    return qMax(1, qMin(natural, maximumWidth()));
}

QSize WrapLabel::sizeHint() const
{
    const int width = preferredWidth();
    return QSize(width, QLabel::heightForWidth(width));
}

QSize WrapLabel::minimumSizeHint() const
{
    const int width = qMin(QLabel::minimumSizeHint().width(), preferredWidth());
    return QSize(width, QLabel::heightForWidth(width));
}

// A centring layout places the label at no more than its preferred width, so the
// height is that of the lines at the width it really gets.
int WrapLabel::heightForWidth(int width) const
{
    return QLabel::heightForWidth(qMin(width, preferredWidth()));
}
