/*
 * Wraps a plain text editor in a painted rounded box and lays a label over it as the placeholder.
 * The editor's text is the one source of truth: each change, typed or set by code, updates the
 * label's visibility and is then emitted as edited. The label sits outside the layout, so resizing
 * places it by hand.
 */
#include "prompts/view/EnhanceField.h"

#include "ui/Panel.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

QColor tertiary(const QPalette& palette)
{
    QColor c = palette.color(QPalette::Text);
    c.setAlphaF(0.3f);
    return c;
}

}  // namespace

EnhanceField::EnhanceField(const QString& placeholder, const Look& look, QWidget* parent) : QWidget(parent), m_look(look)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(look.inset, look.inset, look.inset, look.inset);
    m_editor = new QPlainTextEdit(this);
    m_editor->setAccessibleName(placeholder);  // the words over the empty field: what it is for
    m_editor->setTabChangesFocus(true);        // Tab moves on, as from every other field
    m_editor->setFrameShape(QFrame::NoFrame);
    m_editor->viewport()->setAutoFillBackground(false);
    m_editor->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    // Layout inset plus document margin puts the text's left edge at the placeholder's x: with the
    // default look, 6 + 5 = 11.
    m_editor->document()->setDocumentMargin(look.placeholderAt.x() - look.inset);
    layout->addWidget(m_editor);

    m_placeholder = new QLabel(placeholder, this);
    m_placeholder->setWordWrap(true);
    m_placeholder->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_placeholder->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette p = m_placeholder->palette();
    p.setColor(QPalette::WindowText, tertiary(palette()));
    m_placeholder->setPalette(p);

    connect(m_editor, &QPlainTextEdit::textChanged, this, [this] {
        refresh();
        Q_EMIT edited(m_editor->toPlainText());
    });
    refresh();
}

void EnhanceField::setText(const QString& text)
{
    // Also ends the round trip when a listener stores the edited text and hands the same text
    // back; setPlainText would reset the cursor and the undo history.
    if (m_editor->toPlainText() == text) return;
    m_editor->setPlainText(text);
}

void EnhanceField::setPlaceholder(const QString& text)
{
    // A field named by its placeholder keeps being named by it.
    if (m_editor->accessibleName() == m_placeholder->text()) m_editor->setAccessibleName(text);
    // Has to follow the name check above, which compares against the old placeholder.
    if (m_placeholder->text() != text) m_placeholder->setText(text);
    refresh();
}

void EnhanceField::refresh()
{
    m_placeholder->setVisible(!m_placeholder->text().isEmpty() && m_editor->document()->isEmpty());
}

void EnhanceField::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const QPoint at = m_look.placeholderAt;
    // A field 300 wide with the default look leaves 300 - 11 - 6 - 4 = 279; a very narrow one
    // stops at 0.
    const int width = std::max(0, this->width() - at.x() - m_look.inset - 4);
    m_placeholder->setGeometry(at.x(), at.y(), width, std::max(0, height() - at.y()));
}

void EnhanceField::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPen edge = Qt::NoPen;
    QRectF box = rect();
    if (m_look.outline) {
        QColor c = palette().color(QPalette::WindowText);
        c.setAlphaF(0.6f * 0.25f);
        edge = QPen(c, 1);
        // Half a pixel in, so the 1-point line falls wholly inside the widget instead of being cut
        // at its edge.
        box = box.adjusted(0.5, 0.5, -0.5, -0.5);
    }
    Panel::paint(p, box, m_look.radius, palette().color(QPalette::Base), edge);
}
