/*
 * Shows a row of tabs, one for each template group, over a grid of the chosen group's tiles.
 * Clicks go to the model, and sync then reads the model back and sets the checks, so the model
 * decides what looks selected. sync calls fill when the tab differs from the one shown, and fill
 * rebuilds the tiles and hands them to place. A resize calls place alone, and just when the number
 * of columns changes.
 */
#include "missions/view/TemplateGallery.h"

#include "app/Palette.h"
#include "missions/MissionFormModel.h"
#include "ui/IconTile.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

QFont callout(const QFont& base)
{
    QFont f = base;
    // Scales the base font's point size, so 10 pt becomes 9.5 pt.
    f.setPointSizeF(base.pointSizeF() * 0.95);
    f.setWeight(QFont::Medium);
    return f;
}

QFont caption(const QFont& base)
{
    QFont f = base;
    f.setPointSizeF(base.pointSizeF() * 0.85);
    return f;
}

// A tab: the group's name on a capsule, filled when selected.
class TabButton : public QAbstractButton {
public:
    TabButton(const MissionDraft::Group& group, QWidget* parent) : QAbstractButton(parent), m_color(group.color)
    {
        setText(group.name);
        setObjectName(QStringLiteral("tab-") + group.name);
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFont(callout(font()));
    }
    QSize sizeHint() const override
    {
        const QFontMetrics fm(font());
        // Leaves 12 pixels on the left and right of the centred text and 5 above and below it.
        return {fm.horizontalAdvance(text()) + 24, fm.height() + 10};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor c = m_color(Palette::tone(palette()));
        QColor fill = c;
        // Unselected, the capsule is a 12 percent wash of the colour under text in the full
        // colour. Selected, the fill is solid and the text white.
        if (!isChecked()) fill.setAlphaF(0.12);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        const QRectF r = QRectF(rect());
        // A radius of half the height turns both ends into half circles.
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        p.setPen(isChecked() ? QColor(Qt::white) : c);
        p.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    // A function rather than a fixed colour: it is asked again at each paint, so a change between
    // light and dark needs no new button.
    QColor (*m_color)(Palette::Tone);
};

// A template: its tile, title and one line of blurb on a rounded card.
class Tile : public QAbstractButton {
public:
    Tile(const MissionDraft::Template& t, QColor (*color)(Palette::Tone), QWidget* parent)
        : QAbstractButton(parent), m_template(t), m_color(color)
    {
        // sync recognises the chosen tile by this name, so the prefix must stay the same in both
        // places.
        setObjectName(QStringLiteral("tile-") + t.id);
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setToolTip(t.blurb);
        setMinimumWidth(TemplateGallery::minColumn);
        // The width may grow with the grid's column while the height stays at the hint.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override
    {
        // The taller of the 26-pixel icon and the two text lines sets the height, plus 8 pixels
        // above and below. Lines of 16 and 14 give 31 + 16 = 47.
        const int text = QFontMetrics(callout(font())).height() + 1 + QFontMetrics(caption(font())).height();
        return {TemplateGallery::minColumn, std::max(26, text) + 16};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const Palette::Tone tone = Palette::tone(palette());
        const QColor c = m_color(tone);
        QColor fill = c;
        fill.setAlphaF(isChecked() ? 0.22 : 0.07);
        // The inset is half of the 1.5 pen, which is drawn centred on the edge. Without it the
        // outer half of the outline would be cut off by the widget's border.
        const QRectF card = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
        p.setBrush(fill);
        p.setPen(isChecked() ? QPen(c, 1.5) : Qt::NoPen);
        p.drawRoundedRect(card, 8, 8);

        const QRectF tile(8, (height() - 26) / 2.0, 26, 26);
        IconTile::paintTile(&p, tile, m_template.icon, c);
        // The icon ends at 8 + 26 = 34, so the text starts at 42. A tile 170 wide leaves 170 - 42
        // - 8 = 120 for it, and longer text is elided.
        const qreal x = tile.right() + 8;
        const qreal w = width() - x - 8;
        const QFont title = callout(font());
        const QFont blurb = caption(font());
        // The same sum as in sizeHint, used here to centre the two lines as one block.
        const qreal h = QFontMetricsF(title).height() + 1 + QFontMetricsF(blurb).height();
        qreal y = (height() - h) / 2;
        p.setPen(palette().color(QPalette::WindowText));
        p.setFont(title);
        p.drawText(QRectF(x, y, w, QFontMetricsF(title).height()), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(title).elidedText(m_template.title, Qt::ElideRight, int(w)));
        y += QFontMetricsF(title).height() + 1;
        p.setPen(Palette::secondary(tone));
        p.setFont(blurb);
        p.drawText(QRectF(x, y, w, QFontMetricsF(blurb).height()), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(blurb).elidedText(m_template.blurb, Qt::ElideRight, int(w)));
    }

private:
    MissionDraft::Template m_template;
    QColor (*m_color)(Palette::Tone);
};

}  // namespace

TemplateGallery::TemplateGallery(MissionFormModel& model, QWidget* parent) : QWidget(parent), m_model(model)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    m_tabs = new QHBoxLayout;
    m_tabs->setSpacing(6);
    for (const MissionDraft::Group& group : DraftTemplates::groups()) {
        auto* tab = new TabButton(group, this);
        connect(tab, &QAbstractButton::clicked, this, [this, name = group.name] {
            m_model.setGalleryTab(name);
            sync();  // the tab's own look, even when the tab did not change
        });
        m_tabs->addWidget(tab);
    }
    m_tabs->addStretch(1);
    column->addLayout(m_tabs);
    m_grid = new QGridLayout;
    m_grid->setHorizontalSpacing(spacing);
    m_grid->setVerticalSpacing(spacing);
    column->addLayout(m_grid);

    connect(&m_model, &MissionFormModel::changed, this, &TemplateGallery::sync);
    sync();
}

int TemplateGallery::columnsFor(int width)
{
    // n columns need n * 170 + (n - 1) * 8 pixels, and adding one spacing to the width turns that
    // into a plain division. A width of 526 gives 534 / 178 = 3, while 525 gives 2. The lower
    // bound of 1 also keeps place from dividing by zero.
    return std::max(1, (width + spacing) / (minColumn + spacing));
}

void TemplateGallery::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // With the same number of columns the layout stretches the tiles by itself.
    if (columnsFor(width()) != m_columns) place();
}

void TemplateGallery::sync()
{
    const QString tab = m_model.galleryTab();
    // The stretch at the row's end has no widget, so the cast yields null and skips it.
    for (int i = 0; i < m_tabs->count(); ++i)
        if (auto* b = qobject_cast<QAbstractButton*>(m_tabs->itemAt(i)->widget())) b->setChecked(b->text() == tab);
    // Other model changes keep the existing tiles. The empty list makes the first sync fill the
    // grid.
    if (tab != m_shownTab || m_tiles.isEmpty()) fill();
    const std::optional<QString> chosen = m_model.draft().templateId;
    // Without a chosen template every tile is unchecked.
    for (QAbstractButton* tile : std::as_const(m_tiles))
        tile->setChecked(chosen && tile->objectName() == QStringLiteral("tile-") + *chosen);
}

void TemplateGallery::fill()
{
    m_shownTab = m_model.galleryTab();
    // Deleting a widget also takes it out of the grid. The list has to be cleared before place
    // runs, which would otherwise touch deleted tiles.
    qDeleteAll(m_tiles);
    m_tiles.clear();
    for (const MissionDraft::Group& group : DraftTemplates::groups()) {
        if (group.name != m_shownTab) continue;
        for (const MissionDraft::Template& t : MissionFormModel::tiles(group.name)) {
            auto* tile = new Tile(t, group.color, this);
            // The id is captured by value because the loop's template is gone by the time of a
            // click.
            connect(tile, &QAbstractButton::clicked, this, [this, id = t.id] {
                m_model.chooseTemplate(id);
                sync();  // a click flips the check; the draft decides it
            });
            m_tiles << tile;
        }
    }
    m_columns = 0;
    place();
}

void TemplateGallery::place()
{
    m_columns = columnsFor(width());
    for (QAbstractButton* tile : std::as_const(m_tiles)) m_grid->removeWidget(tile);
    // A QGridLayout does not forget columns it once had. Going from 4 columns to 2 without this
    // reset would leave two empty ones still 170 wide.
    for (int c = 0; c < m_grid->columnCount(); ++c) {
        m_grid->setColumnStretch(c, 0);
        m_grid->setColumnMinimumWidth(c, 0);
    }
    for (int i = 0; i < m_tiles.size(); ++i) {
        // With 3 columns, tile 4 lands in row 1, column 1, counted from zero.
        m_grid->addWidget(m_tiles[i], i / m_columns, i % m_columns);
        // A child made after its parent became visible stays hidden until it is shown.
        m_tiles[i]->show();
    }
    // Columns stay as wide as a full row's even when the tab has fewer tiles.
    for (int c = 0; c < m_columns; ++c) {
        m_grid->setColumnStretch(c, 1);
        m_grid->setColumnMinimumWidth(c, minColumn);
    }
}
