#include "teamchat/view/BubbleLabel.h"

#include <QTextDocument>
#include <QtMath>

void BubbleLabel::setLimit(int width)
{
    if (width == m_limit) return;
    m_limit = width;
    updateGeometry();
}

QSize BubbleLabel::sizeHint() const
{
    QTextDocument doc;
    doc.setDefaultFont(font());
    doc.setDocumentMargin(0);
    if (textFormat() == Qt::PlainText) doc.setPlainText(text());
    else doc.setHtml(text());
    const int width = qMax(1, qMin(qCeil(doc.idealWidth()) + 1, m_limit));
    return QSize(width, heightForWidth(width));
}

QSize BubbleLabel::minimumSizeHint() const
{
    return sizeHint();
}
