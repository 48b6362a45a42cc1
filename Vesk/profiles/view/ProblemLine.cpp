/*
 * Shows an optional problem text beside a warning triangle in the same orange; setting the text
 * also decides whether the line is visible, so a caller needs no separate show or hide.
 */
#include "profiles/view/ProblemLine.h"

#include "ui/Symbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <optional>

namespace {
const QColor orange(0xff, 0x95, 0x00);
}

ProblemLine::ProblemLine(QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    m_icon = new QLabel(this);
    m_icon->setPixmap(Symbols::icon(QStringLiteral("exclamationmark.triangle.fill"), orange, 14).pixmap(14, 14));
    m_text = new QLabel(this);
    // Plain text, so a message with angle brackets appears as written and is not read as markup.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    QPalette p = m_text->palette();
    p.setColor(QPalette::WindowText, orange);
    m_text->setPalette(p);
    row->addWidget(m_icon, 0, Qt::AlignTop);
    row->addWidget(m_text, 1);
    hide();
}

void ProblemLine::setProblem(const std::optional<QString>& text)
{
    m_text->setText(text.value_or(QString()));
    // A present but empty string still shows the triangle; only nullopt hides the line.
    setVisible(text.has_value());
}

QString ProblemLine::text() const { return m_text->text(); }
