/*
 * Lays out a list of facts as stacked rows on one painted panel, with hairlines between them.
 * Everything is built once in the constructor from the list given, and there is no way to change
 * the rows later, so new facts need a new box. The panel is painted by the box itself, and the
 * rows are plain child widgets that let it show through.
 */
#include "profiles/view/FactsBox.h"

#include "app/Palette.h"
#include "platform/Clipboard.h"
#include "profiles/view/Tints.h"
#include "ui/Panel.h"
#include "ui/PaletteFollow.h"
#include "ui/ToneColor.h"
#include "ui/WrapLabel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A hairline that leaves the row's leading 14 points clear.
class InsetRule final : public QWidget {
public:
    explicit InsetRule(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        QColor c = palette().color(QPalette::WindowText);
        c.setAlphaF(0.12f);
        // At a width of 300 the line starts at 14 and is 286 long, so it lines up with the text
        // and runs to the trailing edge.
        p.fillRect(QRect(14, 0, width() - 14, 1), c);
    }
};

}  // namespace

FactsBox::FactsBox(const QList<Fact>& facts, QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (qsizetype i = 0; i < facts.size(); ++i) {
        const Fact& fact = facts[i];
        // The rule goes before each row after the first, so three facts get two rules and a single
        // fact gets none.
        if (i > 0) column->addWidget(new InsetRule(this));
        auto* row = new QWidget(this);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(14, 9, 14, 9);
        line->setSpacing(8);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* value = new WrapLabel(fact.value, row);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // Values are shown as typed; automatic format detection could take one holding tags for
        // rich text.
        value->setTextFormat(Qt::PlainText);
        value->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        value->setFont(Tints::sized(font(), 13));
        auto* label = new QLabel(fact.label, row);
        label->setFont(Tints::sized(font(), 11));
        label->setWordWrap(true);
        ToneColor::follow(label, ToneColor::secondary());
        texts->addWidget(value);
        texts->addWidget(label);
        // The texts take all spare width, which keeps the copy button at the trailing edge.
        line->addLayout(texts, 1);
        if (fact.copy) {
            auto* copy = new QToolButton(row);
            copy->setAutoRaise(true);
            copy->setToolTip(QStringLiteral("Copy"));
            copy->setAccessibleName(QStringLiteral("Copy"));
            PaletteFollow::icon(copy, QStringLiteral("doc.on.doc"), 14, [] { return true; });
            // The text is captured by value because the list belongs to the caller. The click
            // copies the whole value, whatever part of it is selected.
            connect(copy, &QToolButton::clicked, copy, [text = fact.value] { Clipboard::shared().setText(text); });
            line->addWidget(copy, 0, Qt::AlignTop);
        }
        column->addWidget(row);
    }
}

void FactsBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    Panel::paint(p, QRectF(rect()), 12, Palette::fill(Palette::tone(palette())));
}
