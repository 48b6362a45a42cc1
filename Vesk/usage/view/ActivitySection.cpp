/*
 * Builds the section's widgets once and from then on only refills them. The picker writes the
 * chosen period to the model, and the model's signals bring control back to refresh(), which
 * redraws everything from the model's current state. The progress line and the content are never
 * shown together: which one appears depends on whether the report at hand matches the chosen
 * period.
 */
#include "usage/view/ActivitySection.h"

#include "ui/PaletteFollow.h"
#include "usage/ActivityModel.h"
#include "usage/ActivityTiles.h"
#include "usage/TokenDetail.h"
#include "usage/view/ActivityTile.h"
#include "usage/view/Heatmap.h"
#include "usage/view/IconLabel.h"
#include "usage/view/ModelsBlock.h"
#include "ui/Segments.h"
#include "usage/view/UsageStyle.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

ActivitySection::ActivitySection(ActivityModel& model, QWidget* parent) : QWidget(parent), m_model(model)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    auto* title = new QLabel(ActivityTiles::kTitle, this);
    UsageStyle::style(title, UsageStyle::Text::title3);
    header->addWidget(title, 0, Qt::AlignBaseline);
    auto* like = new QLabel(ActivityTiles::kLike, this);
    UsageStyle::style(like, UsageStyle::Text::caption, -1, UsageStyle::Tone::tertiary);
    header->addWidget(like, 0, Qt::AlignBaseline);
    header->addStretch(1);
    m_picker = new Segments(ActivityTiles::periods(), this);
    // The picker only tells the model; the section itself redraws when the model signals.
    connect(m_picker, &Segments::picked, &m_model, &ActivityModel::setPeriod);
    header->addWidget(m_picker);
    column->addLayout(header);

    auto* info = new IconLabel(QStringLiteral("info.circle"), ActivityTiles::kInfo, 0.85, this);
    info->setWrap(true);
    column->addWidget(info);

    m_progress = UsageStyle::progress(ActivityTiles::kReading, this);
    column->addWidget(m_progress);

    // Has to exist before the tiles and noteRow(), which take it as their parent. Hiding this one
    // widget hides all the figures at once.
    m_content = new QWidget(this);
    auto* content = new QVBoxLayout(m_content);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(12);
    auto* grid = new QGridLayout;
    grid->setSpacing(10);
    for (int i = 0; i < 6; ++i) {
        m_tiles.append(new ActivityTile(m_content));
        // Three to a row: tile 4 goes to row 1, column 1.
        grid->addWidget(m_tiles.last(), i / 3, i % 3);
    }
    content->addLayout(grid);
    m_checksRow = noteRow(m_checks);
    content->addWidget(m_checksRow);
    m_heatmap = new Heatmap(m_content);
    content->addWidget(m_heatmap, 0, Qt::AlignLeft);
    // This row's widget isn't kept, since it is shown whenever the content is; the checks row is
    // kept because refresh() may hide it alone.
    content->addWidget(noteRow(m_tokens));
    m_models = new ModelsBlock(m_model, m_content);
    content->addWidget(m_models);
    auto* footer = new QHBoxLayout;
    m_saved = new QLabel(m_content);
    m_saved->setTextFormat(Qt::PlainText);
    m_saved->setWordWrap(true);
    UsageStyle::style(m_saved, UsageStyle::Text::caption, -1, UsageStyle::Tone::secondary);
    footer->addWidget(m_saved, 1);
    // The icon and empty label only hold the place until refresh() sets the verdict.
    m_verdict = new IconLabel(QStringLiteral("checkmark.seal"), QString(), 0.85, m_content);
    m_verdict->setToolTip(ActivityTiles::kTiesHelp);
    footer->addWidget(m_verdict, 0, Qt::AlignRight | Qt::AlignVCenter);
    content->addLayout(footer);
    column->addWidget(m_content);

    for (auto signal : {&ActivityModel::reportChanged, &ActivityModel::pinnedChanged, &ActivityModel::periodChanged})
        connect(&m_model, signal, this, &ActivitySection::refresh);
    // Comes last because refresh() uses every widget made above.
    refresh();
}

// Returns the row for the layout and hands its label back through the reference, so the caller's
// member is set by the call.
QWidget* ActivitySection::noteRow(QLabel*& text)
{
    auto* row = new QWidget(m_content);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* icon = new QLabel(row);
    // Sized from the caption font so the icon keeps to the text's height: a 16 pixel line gives a
    // 14 pixel icon.
    const int side = QFontMetrics(UsageStyle::font(this, UsageStyle::Text::caption)).height() - 2;
    PaletteFollow::icon(icon, QStringLiteral("equal.circle"), side);
    layout->addWidget(icon, 0, Qt::AlignTop);
    text = new QLabel(row);
    // Rich text, because refresh() passes these labels the output of boldMarks().
    text->setTextFormat(Qt::RichText);
    text->setWordWrap(true);
    UsageStyle::style(text, UsageStyle::Text::caption, -1, UsageStyle::Tone::secondary);
    layout->addWidget(text, 1);
    return row;
}

void ActivitySection::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The first load waits until the section is shown. Later showings load again only while there
    // is still no report.
    if (!m_model.report()) m_model.load();
}

void ActivitySection::refresh()
{
    // Set before the early return below, so the picker follows the model even while the report is
    // awaited.
    m_picker->setCurrent(m_model.period());
    const auto& report = m_model.report();
    // Everything after the early return dereferences the report, so matches() must be false when
    // there is none.
    const bool shown = ActivityTiles::matches(report, m_model.period());
    m_progress->setVisible(!shown);
    m_content->setVisible(shown);
    if (!shown) return;
    const QList<ActivityTiles::Tile> tiles = ActivityTiles::tiles(*report);
    // tiles() has to return at least six entries, one for each card made in the constructor.
    for (int i = 0; i < 6; ++i) m_tiles[i]->set(tiles[i].label, tiles[i].value, tiles[i].help);
    const auto checks = ActivityTiles::checksNote(*report);
    // Without a note the whole row goes, icon included, not just its text.
    m_checksRow->setVisible(bool(checks));
    if (checks) m_checks->setText(UsageStyle::boldMarks(*checks));
    m_heatmap->update(*report);
    m_tokens->setText(UsageStyle::boldMarks(ActivityTiles::tokenNote(*report)));
    m_models->update(*report);
    const auto saved = ActivityTiles::savedLine(*report);
    m_saved->setText(saved.value_or(QString()));
    const TokenDetail::Verdict verdict = TokenDetail::addsUp(report->ties_out);
    m_verdict->set(verdict.icon, verdict.label, verdict.bad ? UsageStyle::Tone::red : UsageStyle::Tone::secondary);
}
