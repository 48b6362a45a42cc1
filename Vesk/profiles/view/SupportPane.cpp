/*
 * Lays out two form sections, one with the text about the maker and a clickable row for each link,
 * the other with the version. Each row paints itself from its own copy of the link. A click goes
 * back through the pane, which sends feedback to the navigation and other links with a usable
 * target to the workspace.
 */
#include "profiles/view/SupportPane.h"

#include "app/Navigation.h"
#include "app/Palette.h"
#include "platform/Workspace.h"
#include "ui/FormSection.h"
#include "ui/Symbol.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

constexpr int supportSymbolSize = 16;

// One link: the symbol and name in the primary colour, the short address at the
// trailing edge in the secondary colour; the whole row takes the click.
class LinkRow : public QAbstractButton {
public:
    // The text and accessible name are set although paintEvent() draws from the link, so that code
    // and screen readers find the name on the button. The full address is in the tooltip, as the
    // row may show a shortened one.
    LinkRow(const SupportLinks::Link& link, QWidget* parent)
        : QAbstractButton(parent), m_link(link), m_symbol(link.icon)
    {
        setText(link.name);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setAccessibleName(link.name);
        setToolTip(link.url);
    }

    // The taller of text and symbol, plus 4 points above and below: a font 14 high gives 16 + 8 =
    // 24, one 20 high gives 28.
    QSize sizeHint() const override { return {240, std::max(fontMetrics().height(), supportSymbolSize) + 8}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (isDown()) p.setOpacity(0.6);
        const QColor primary = palette().color(QPalette::WindowText);
        const QRectF icon(0, (height() - supportSymbolSize) / 2.0, supportSymbolSize, supportSymbolSize);
        m_symbol.paint(&p, icon, primary);
        const int textLeft = supportSymbolSize + 8;
        const QFontMetricsF m(font());
        // The address gets its own width, rounded up with a point to spare so rounding does not
        // cut it, but at most half the row. In a row 400 wide, an address of 120.3 takes 122 and
        // leaves the name 400 - 24 - 122 - 8 = 246.
        const qreal shownWidth = std::min(std::ceil(m.horizontalAdvance(m_link.shown)) + 1, width() / 2.0);
        p.setPen(primary);
        const qreal nameWidth = width() - textLeft - shownWidth - 8;
        p.drawText(QRectF(textLeft, 0, nameWidth, height()), Qt::AlignLeft | Qt::AlignVCenter,
                   m.elidedText(m_link.name, Qt::ElideRight, nameWidth));
        p.setPen(Palette::secondary(Palette::tone(palette())));
        // Shortened at the left, so the end of a long address stays readable.
        p.drawText(QRectF(width() - shownWidth, 0, shownWidth, height()), Qt::AlignRight | Qt::AlignVCenter,
                   m.elidedText(m_link.shown, Qt::ElideLeft, shownWidth));
    }

private:
    SupportLinks::Link m_link;
    Symbol m_symbol;
};

}  // namespace

SupportPane::SupportPane(const QList<SupportLinks::Link>& links, QWidget* parent) : QWidget(parent), m_links(links)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(20);

    auto* maker = new FormSection({}, this);
    auto* about = new QLabel(SupportLinks::about());
    about->setWordWrap(true);
    about->setObjectName(QStringLiteral("about"));
    maker->addRow(about);
    for (const SupportLinks::Link& link : m_links) {
        auto* row = new LinkRow(link, nullptr);
        m_rows << row;
        maker->addRow(row);
        // The link is captured by value, so the handler does not depend on the list it came from.
        // A link without a target does nothing when clicked.
        connect(row, &QAbstractButton::clicked, this, [link] {
            // Feedback always goes through the feedback page, which adds the versions.
            if (SupportLinks::isFeedback(link)) Navigation::shared().openFeedbackPage();
            else if (const std::optional<QUrl> url = SupportLinks::target(link)) Workspace::shared().openUrl(*url);
        });
    }
    column->addWidget(maker);

    auto* build = new FormSection({}, this);
    auto* versionRow = new QWidget;
    auto* line = new QHBoxLayout(versionRow);
    line->setContentsMargins(0, 2, 0, 2);
    line->addWidget(new QLabel(QStringLiteral("Version"), versionRow));
    line->addStretch(1);
    m_version = new QLabel(version(), versionRow);
    m_version->setObjectName(QStringLiteral("version"));
    m_version->setTextInteractionFlags(Qt::TextSelectableByMouse);
    line->addWidget(m_version);
    build->addRow(versionRow);
    column->addWidget(build);
    column->addStretch(1);
}
