/*
 * Measures a bubble's text and remembers the sizes. Size hints and heights both pass through check
 * first, which drops the stored values once the text, font, format or wrapping differs.
 */
#include "teamchat/view/BubbleLabel.h"

#include <QTextDocument>
#include <QtMath>

void BubbleLabel::setLimit(int width)
{
    if (width == m_limit) return;
    m_limit = width;
    // The stored heights survive a new limit, as they are kept per width.
    updateGeometry();
}

void BubbleLabel::check() const
{
    // An ideal width of -1 means nothing has been measured yet.
    if (m_idealWidth >= 0 && m_measuredText == text() && m_measuredFont == font() && m_measuredFormat == textFormat() &&
        m_measuredWrap == wordWrap())
        return;
    m_measuredText = text();
    m_measuredFont = font();
    m_measuredFormat = textFormat();
    m_measuredWrap = wordWrap();
    m_heights.clear();
    QTextDocument doc;
    doc.setDefaultFont(font());
    doc.setDocumentMargin(0);
    if (textFormat() == Qt::PlainText) doc.setPlainText(text());
    else doc.setHtml(text());
    m_idealWidth = qCeil(doc.idealWidth());
}

int BubbleLabel::heightForWidth(int width) const
{
    check();
    const auto known = m_heights.constFind(width);
    if (known != m_heights.cend()) return *known;
    return *m_heights.insert(width, QLabel::heightForWidth(width));
}

QSize BubbleLabel::sizeHint() const
{
    check();
    // With a limit of 300, an ideal width of 120 gives 121 and one of 500 gives 300.
    const int width = qMax(1, qMin(m_idealWidth + 1, m_limit));
    return QSize(width, heightForWidth(width));
}

QSize BubbleLabel::minimumSizeHint() const
{
    return sizeHint();
}
