/*
 * Lays out a list row inside one button: an optional leading widget, a title over an optional
 * detail, and an optional trailing widget. The constructor does this from Look and then makes the
 * children ignore the mouse, so the button gets every click. Elided cuts its text while painting,
 * to the width the layout gave it. The static helpers make badges and captions that callers pass
 * in as trailing widgets.
 */
#include "profiles/view/ProfileRow.h"

#include "profiles/view/Tints.h"
#include "ui/ClampedLabel.h"
#include "ui/ToneColor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// One line of text cut with an ellipsis where the row runs out of room.
class Elided final : public QWidget {
public:
    Elided(const QString& text, Qt::TextElideMode mode, QWidget* parent) : QWidget(parent), m_text(text), m_mode(mode)
    {
        // The ignored width lets the layout give the text whatever room is left, so a long title
        // cannot push the trailing widget out of the row.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return {fontMetrics().horizontalAdvance(m_text), fontMetrics().height()}; }
    QSize minimumSizeHint() const override { return {0, fontMetrics().height()}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(palette().color(QPalette::WindowText));
        // Cut anew at each paint, so a resize or a font set after construction is taken into
        // account.
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, fontMetrics().elidedText(m_text, m_mode, width()));
    }

private:
    QString m_text;
    Qt::TextElideMode m_mode;
};

// The capsule behind a badge: the accent at 14 %.
class Badge final : public QLabel {
public:
    Badge(const QString& text, QWidget* parent) : QLabel(text, parent)
    {
        setFont(Tints::sized(font(), 11));
        // The capsule fills the whole widget, so these margins make it 14 wider and 4 taller than
        // the text.
        setContentsMargins(7, 2, 7, 2);
        ToneColor::follow(this, ToneColor::link());
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        const QRectF r = QRectF(rect());
        // A radius of half the height gives round ends: 9 for a badge 18 high.
        path.addRoundedRect(r, r.height() / 2, r.height() / 2);
        p.fillPath(path, Tints::faded(palette().color(QPalette::Highlight), 0.14));
        // This painter must end before QLabel opens its own on the same widget; the text then
        // lands on top of the capsule.
        p.end();
        QLabel::paintEvent(event);
    }
};

}  // namespace

ProfileRow::ProfileRow(QWidget* leading, const QString& title, const QString& detail, QWidget* trailing,
                       const Look& look, QWidget* parent)
    : QAbstractButton(parent), m_title(title), m_detail(detail)
{
    setAccessibleName(title);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 6, 14, 6);
    row->setSpacing(look.spacing);
    const Qt::Alignment align = look.alignTop ? Qt::AlignTop : Qt::AlignVCenter;
    if (leading) {
        // The row takes ownership, so callers can pass widgets made without a parent.
        leading->setParent(this);
        row->addWidget(leading, 0, align);
    }
    auto* texts = new QVBoxLayout;
    texts->setSpacing(look.titleLines > 1 ? 2 : 1);
    if (look.titleLines > 1) {
        auto* label = new ClampedLabel(look.titleLines, title, this);
        label->setFont(Tints::sized(font(), look.titleSize));
        QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        // Wrapped text gets taller as the row gets narrower; without this flag in the new policy
        // the layout would not ask for a height to suit the width.
        policy.setHeightForWidth(true);
        label->setSizePolicy(policy);
        texts->addWidget(label);
    } else {
        auto* label = new Elided(title, Qt::ElideRight, this);
        label->setFont(Tints::sized(font(), look.titleSize, QFont::Medium));
        texts->addWidget(label);
    }
    if (!detail.isEmpty()) {
        auto* line = new Elided(detail, look.detailElide, this);
        line->setFont(Tints::sized(font(), 11));
        ToneColor::follow(line, look.detailAccent ? ToneColor::link() : ToneColor::secondary());
        texts->addWidget(line);
    }
    row->addLayout(texts, 1);
    if (trailing) {
        trailing->setParent(this);
        row->addWidget(trailing, 0, align);
    }
    // Must stay last, since it reaches only the children that exist by now, nested ones included.
    // A child that accepted the press would keep it from the button.
    for (QWidget* child : findChildren<QWidget*>()) child->setAttribute(Qt::WA_TransparentForMouseEvents);
}

QSize ProfileRow::sizeHint() const
{
    return {200, layout()->sizeHint().height()};
}

QWidget* ProfileRow::badge(const QString& text, QWidget* parent)
{
    return new Badge(text, parent);
}

QWidget* ProfileRow::caption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(Tints::sized(label->font(), 11));
    ToneColor::follow(label, ToneColor::secondary());
    return label;
}

void ProfileRow::paintEvent(QPaintEvent*)
{
    // At rest nothing is painted, so the background behind the row shows through.
    if (!isDown()) return;
    QPainter p(this);
    p.fillRect(rect(), Tints::faded(palette().color(QPalette::WindowText), 0.06));
}
