/*
 * Shows the last plan-limit reading and lets the user ask for a new one. The button calls the
 * model directly, while everything on display changes through update(), which takes the reading as
 * an argument and the checking state from the model. Widgets are kept between updates: meters are
 * reused by position, and note labels are rebuilt only when the notes differ. The model is held by
 * reference and must outlive the section.
 */
#include "usage/view/LimitsSection.h"

#include "base/Time.h"
#include "ui/PaletteFollow.h"
#include "usage/PlanLimits.h"
#include "usage/UsageModel.h"
#include "usage/view/IconLabel.h"
#include "usage/view/Meter.h"
#include "usage/view/UsageStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

LimitsSection::LimitsSection(UsageModel& model, QWidget* parent) : QWidget(parent), m_model(model)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto* title = new QHBoxLayout;
    title->setSpacing(8);
    auto* heading = new QLabel(PlanLimits::kTitle, this);
    UsageStyle::style(heading, UsageStyle::Text::title3);
    title->addWidget(heading);
    const PlanLimits::Trust& verified = PlanLimits::verified();
    m_badge = new IconLabel(verified.icon, verified.label, 0.85, this);
    m_badge->setToolTip(verified.help);
    title->addWidget(m_badge);
    auto* refreshes = new QLabel(PlanLimits::kRefreshes, this);
    UsageStyle::style(refreshes, UsageStyle::Text::caption, -1, UsageStyle::Tone::tertiary);
    title->addWidget(refreshes);
    title->addStretch(1);
    m_check = new QPushButton(PlanLimits::checkLabel(false), this);
    PaletteFollow::icon(m_check, QStringLiteral("arrow.clockwise"), 14);
    m_check->setToolTip(PlanLimits::kCheckHelp);
    connect(m_check, &QPushButton::clicked, &m_model, &UsageModel::checkLimits);
    title->addWidget(m_check);
    column->addLayout(title);

    // Meters get a layout of their own, so that those added later still land above the caption.
    m_meterBox = new QVBoxLayout;
    m_meterBox->setSpacing(10);
    column->addLayout(m_meterBox);

    m_caption = new QLabel(this);
    m_caption->setWordWrap(true);
    UsageStyle::style(m_caption, UsageStyle::Text::caption, -1, UsageStyle::Tone::secondary);
    column->addWidget(m_caption);

    m_notesToggle = new QToolButton(this);
    m_notesToggle->setText(PlanLimits::kNotesLabel);
    m_notesToggle->setCheckable(true);
    m_notesToggle->setAutoRaise(true);
    m_notesToggle->setArrowType(Qt::RightArrow);
    m_notesToggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_notesToggle->setFont(UsageStyle::font(this, UsageStyle::Text::callout));
    column->addWidget(m_notesToggle);
    m_notesBox = new QWidget(this);
    auto* notes = new QVBoxLayout(m_notesBox);
    notes->setContentsMargins(0, 4, 0, 0);
    notes->setSpacing(3);
    // Hidden to match the toggle, which starts unchecked.
    m_notesBox->hide();
    column->addWidget(m_notesBox);
    // Only the arrow and the box follow the toggle; the labels inside stay as setNotes() left
    // them.
    connect(m_notesToggle, &QToolButton::toggled, this, [this](bool open) {
        m_notesToggle->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        m_notesBox->setVisible(open);
    });

    m_empty = new QLabel(PlanLimits::kNoReading, this);
    UsageStyle::style(m_empty, UsageStyle::Text::body, -1, UsageStyle::Tone::secondary);
    column->addWidget(m_empty);
}

void LimitsSection::update(const std::optional<UsageReport::Limits>& limits)
{
    const bool checking = m_model.checking();
    m_check->setText(PlanLimits::checkLabel(checking));
    // The button is off while a check runs, so a second one cannot be started from here.
    m_check->setEnabled(!checking);

    // Decides between the reading and the empty text. The reading is dereferenced below only when
    // this is true, so it must be false for an empty optional.
    const bool shown = PlanLimits::shown(limits);
    m_badge->setVisible(shown);
    m_empty->setVisible(!shown);
    m_caption->setVisible(shown);
    // Without a reading the list is empty, which removes all the meters below.
    const QList<UsageReport::Window> windows = shown ? limits->windows : QList<UsageReport::Window>();
    // Meters are kept and set in place; only a change in their number adds or removes one.
    while (m_meters.size() > windows.size()) delete m_meters.takeLast();
    // Going from three windows to two deletes the last meter and sets the other two again; going
    // back appends a new one at the end. A deleted meter also leaves its layout.
    while (m_meters.size() < windows.size()) {
        m_meters.append(new Meter(this));
        m_meterBox->addWidget(m_meters.last());
    }
    for (qsizetype i = 0; i < windows.size(); ++i) m_meters[i]->setWindow(windows[i]);
    if (shown) m_caption->setText(PlanLimits::caption(limits->at, Time::now()));
    // Called without a reading too, so that the notes of an earlier one do not stay on screen.
    setNotes(shown ? limits->notes : std::nullopt);
}

// Visibility is settled on each call, but the labels are replaced only when the notes have
// changed.
void LimitsSection::setNotes(const std::optional<QStringList>& notes)
{
    const QList<PlanLimits::NoteLine> lines = PlanLimits::noteLines(notes);
    m_notesToggle->setVisible(!lines.isEmpty());
    // The toggle keeps its checked state while there are no lines, so a disclosure left open shows
    // its notes again when some return.
    if (lines.isEmpty()) m_notesBox->hide();
    else m_notesBox->setVisible(m_notesToggle->isChecked());
    if (notes == m_shownNotes) return;
    m_shownNotes = notes;
    // Deleting a label also takes it out of the box's layout. Pointers got earlier from
    // noteLabels() are invalid after this.
    qDeleteAll(m_notes);
    m_notes.clear();
    for (const PlanLimits::NoteLine& line : lines) {
        auto* label = new QLabel(line.text, m_notesBox);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        if (line.sub) {
            UsageStyle::style(label, UsageStyle::Text::callout, QFont::Normal, UsageStyle::Tone::secondary);
            // A sub-line is set apart by 12 points of indent and a lighter tone.
            label->setContentsMargins(12, 0, 0, 0);
        } else {
            UsageStyle::style(label, UsageStyle::Text::callout, QFont::Medium);
        }
        label->setProperty("sub", line.sub);
        m_notesBox->layout()->addWidget(label);
        m_notes.append(label);
    }
}
