#include "ui/GrowingTextEdit.h"

#include <QTextBlock>

GrowingTextEdit::GrowingTextEdit(int minLines, int maxLines, QWidget* parent)
    : QPlainTextEdit(parent), m_min(minLines), m_max(maxLines)
{
    setTabChangesFocus(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QPlainTextEdit::textChanged, this, &GrowingTextEdit::fit);
    fit();
}

void GrowingTextEdit::setTextKeepingCursor(const QString& text)
{
    if (toPlainText() != text) setPlainText(text);
}

void GrowingTextEdit::fit()
{
    // The plain-text layout measures its document in lines.
    const int lines = qBound(m_min, int(document()->size().height()), m_max);
    const int frame = 2 * frameWidth() + int(document()->documentMargin() * 2) + contentsMargins().top()
                      + contentsMargins().bottom();
    setFixedHeight(lines * fontMetrics().lineSpacing() + frame);
}
