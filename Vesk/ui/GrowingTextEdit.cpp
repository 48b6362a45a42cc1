#include "ui/GrowingTextEdit.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

GrowingTextEdit::GrowingTextEdit(int minLines, int maxLines, QWidget* parent)
    : QPlainTextEdit(parent), m_min(minLines), m_max(maxLines)
{
    setTabChangesFocus(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Up to its most lines the field shows all of its text: no scroll bar, and none
    // taking width from the text, which would wrap it into one more line.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(this, &QPlainTextEdit::textChanged, this, &GrowingTextEdit::fit);
    // A new width or font lays the lines out again, after the text has changed.
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this, &GrowingTextEdit::fit);
    fit();
}

void GrowingTextEdit::setTextKeepingCursor(const QString& text)
{
    if (toPlainText() != text) setPlainText(text);
}

int GrowingTextEdit::shownLines() const
{
    // Measured here rather than read from the document's layout, which lays out
    // lazily and may still hold the lines of an earlier width.
    const qreal width = viewport()->width() - 2 * document()->documentMargin();
    if (width <= 0) return 1;
    int lines = 0;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        QTextLayout layout(block.text(), font());
        QTextOption option = document()->defaultTextOption();
        option.setWrapMode(wordWrapMode());
        layout.setTextOption(option);
        layout.beginLayout();
        while (true) {
            QTextLine line = layout.createLine();
            if (!line.isValid()) break;
            line.setLineWidth(width);
            ++lines;
        }
        layout.endLayout();
    }
    return std::max(lines, 1);
}

void GrowingTextEdit::changeEvent(QEvent* event)
{
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) fit();
}

void GrowingTextEdit::resizeEvent(QResizeEvent* event)
{
    QPlainTextEdit::resizeEvent(event);
    fit();
}

void GrowingTextEdit::fit()
{
    const int wanted = shownLines();
    const int lines = qBound(m_min, wanted, m_max);
    const int frame = 2 * frameWidth() + int(document()->documentMargin() * 2) + contentsMargins().top()
                      + contentsMargins().bottom() + viewportMargins().top() + viewportMargins().bottom();
    const QFontMetrics metrics(font());
    setVerticalScrollBarPolicy(wanted > m_max ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setFixedHeight(lines * metrics.lineSpacing() + frame);
    // Text that fits is shown from its first line, never scrolled half a line.
    if (wanted <= m_max) verticalScrollBar()->setValue(0);
}
