/*
 * Lays out the toolbar, the filter row and the stacked content over one board model, and keeps the
 * widgets in step with it. What the user types or picks goes to the board or to the view object
 * that holds the mode. Their change signals come back to sync() and syncMode(), which read the
 * current values and write them to the widgets. The bulk bar, table, columns and detail pane share
 * the same board, while the mode and the workflow run belong to this widget.
 */
#include "board/view/ChecklistWindowView.h"

#include "board/ChecklistModel.h"
#include "board/ChecklistView.h"
#include "board/WorkflowMock.h"
#include "board/view/BulkBar.h"
#include "board/view/ChecklistBoard.h"
#include "board/view/ChecklistDetail.h"
#include "board/view/ChecklistTable.h"
#include "board/view/WorkflowView.h"
#include "ui/Divider.h"
#include "ui/FillButton.h"
#include "ui/FocusedWheel.h"
#include "ui/SecondaryLabel.h"
#include "ui/Segments.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

struct Segment {
    const char* title;
    const char* symbol;
    const char* mode;
};

// The last string of each entry is the mode's id: the picker reports it, the view object stores it
// and syncMode() compares it. A new mode needs a branch there too, or it shows the table.
const Segment segments[] = {
    {"Table", "tablecells", "table"},
    {"Board", "rectangle.split.3x1", "board"},
    {"Workflow", "point.3.connected.trianglepath.dotted", "workflow"},
};

}  // namespace

ChecklistWindowView::ChecklistWindowView(ChecklistModel& board, QWidget* parent)
    : QWidget(parent), m_board(&board), m_view(new ChecklistView(this)), m_flow(new WorkflowMock(WorkflowMock::mainQueue(), this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The toolbar row.
    auto* toolbar = new QHBoxLayout;
    toolbar->setContentsMargins(10, 10, 10, 10);
    toolbar->setSpacing(10);
    QList<std::pair<QString, QString>> modes;
    for (const Segment& seg : segments) modes.append({QString::fromUtf8(seg.mode), QString::fromUtf8(seg.title)});
    m_picker = new Segments(modes, this);
    for (const Segment& seg : segments) m_picker->setSymbol(QString::fromUtf8(seg.mode), QString::fromUtf8(seg.symbol));
    connect(m_picker, &Segments::picked, this, [this](const QString& mode) {
        m_view->setMode(mode);
        syncMode();  // a click on the chosen segment leaves it chosen
    });
    toolbar->addWidget(m_picker);
    m_idea = new QLineEdit(this);
    m_idea->setPlaceholderText(QStringLiteral("Add an idea to the Backlog"));
    m_idea->setClearButtonEnabled(false);
    toolbar->addWidget(m_idea, 1);
    m_add = new QPushButton(QStringLiteral("Add"), this);
    m_add->setAutoDefault(false);
    toolbar->addWidget(m_add);
    m_fill = new FillButton(this);
    m_fill->setAutoRaise(true);
    m_fill->setFixedSize(44, 28);
    toolbar->addWidget(m_fill);
    column->addLayout(toolbar);
    // textEdited comes only from the user's editing, so the setText() in sync() is not sent back
    // to the board as a new idea.
    connect(m_idea, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (m_board) m_board->setIdea(text);
    });
    connect(m_idea, &QLineEdit::returnPressed, this, [this] {
        if (m_board) m_board->addIdea();
    });
    connect(m_add, &QPushButton::clicked, this, [this] {
        if (m_board) m_board->addIdea();
    });

    // The filter row.
    auto* filters = new QHBoxLayout;
    filters->setContentsMargins(12, 0, 12, 6);
    filters->setSpacing(10);
    m_repoBox = new QWidget(this);
    auto* repoRow = new QHBoxLayout(m_repoBox);
    repoRow->setContentsMargins(0, 0, 0, 0);
    repoRow->setSpacing(6);
    repoRow->addWidget(new QLabel(QStringLiteral("Repo"), m_repoBox));
    m_repo = new QComboBox(m_repoBox);
    m_repo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_repoBox->setToolTip(QStringLiteral("The workspace board: every repo's rows, or one repo's"));
    repoRow->addWidget(m_repo);
    filters->addWidget(m_repoBox);
    // activated comes only from a choice by the user, so the index set by syncRepos() does not set
    // the filter again.
    connect(m_repo, &QComboBox::activated, this, [this](int index) {
        // The item's data is a position in m_repoEntries, checked against the list before it is
        // used.
        const int at = m_repo->itemData(index).toInt();
        if (m_board && at >= 0 && at < m_repoEntries.size()) m_board->setFilter(m_repoEntries[at].value);
    });
    m_caption = new SecondaryLabel(QString(), this);
    m_caption->setWordWrap(false);
    filters->addWidget(m_caption);
    filters->addStretch(1);
    column->addLayout(filters);

    m_bulk = new BulkBar(board, this);
    column->addWidget(m_bulk);
    column->addWidget(Divider::line(this));

    // The content.
    m_modes = new QStackedWidget(this);
    m_split = new QSplitter(Qt::Horizontal, m_modes);
    m_split->setChildrenCollapsible(false);
    // A second stack inside the splitter: switching between table and board changes only the left
    // side, and the detail pane stays with its width. The workflow replaces the whole splitter in
    // the outer stack.
    m_left = new QStackedWidget(m_split);
    m_left->setMinimumWidth(640);
    m_table = new ChecklistTable(board, m_left);
    m_boardView = new ChecklistBoard(board, ChecklistBoardContent::boardColumns(), m_left);
    m_left->addWidget(m_table);
    m_left->addWidget(m_boardView);
    auto* right = new QScrollArea(m_split);
    right->setFrameShape(QFrame::NoFrame);
    right->setWidgetResizable(true);
    right->setMinimumWidth(220);
    right->setMaximumWidth(280);
    m_detail = new ChecklistDetail(board, right);
    right->setWidget(m_detail);
    m_split->addWidget(m_left);
    m_split->addWidget(right);
    // Extra width goes to the left side. The detail pane keeps its own width, between 220 and 280,
    // and neither side can be collapsed by dragging.
    m_split->setStretchFactor(0, 1);
    m_split->setStretchFactor(1, 0);
    m_split->setSizes({820, 260});
    m_workflow = new WorkflowView(*m_flow, m_modes);
    m_modes->addWidget(m_split);
    m_modes->addWidget(m_workflow);
    column->addWidget(m_modes, 1);

    // A wheel turned while the pointer passes the "Repo" picker must not refilter the board.
    FocusedWheel::install(this);
    // Connected only once all the widgets exist, because both slots write to them. The two direct
    // calls below show the state the board and view already have, for which no signal will come.
    connect(m_view, &ChecklistView::modeChanged, this, &ChecklistWindowView::syncMode);
    connect(&board, &ChecklistModel::changed, this, &ChecklistWindowView::sync);
    syncMode();
    sync();
}

QAbstractButton* ChecklistWindowView::segment(const QString& mode) const { return m_picker->button(mode); }

// Goes by the current page of each stack and not by visibility, so the answer is the same while
// the window is hidden.
QWidget* ChecklistWindowView::content() const
{
    if (m_modes->currentWidget() == m_workflow) return m_workflow;
    return m_left->currentWidget();
}

// The workflow branch returns early and leaves the inner stack on its last page.
void ChecklistWindowView::syncMode()
{
    const QString mode = m_view->mode();
    m_picker->setCurrent(mode);
    if (mode == QLatin1String("workflow")) {
        m_modes->setCurrentWidget(m_workflow);
        return;
    }
    m_modes->setCurrentWidget(m_split);
    // Each mode other than "board" and "workflow" ends at the table. The cast gives both branches
    // of the conditional a common pointer type.
    m_left->setCurrentWidget(mode == QLatin1String("board") ? static_cast<QWidget*>(m_boardView) : m_table);
}

// Runs on a change of any field and reads everything again. Once the board is destroyed it does
// nothing, and the widgets keep their last values.
void ChecklistWindowView::sync()
{
    if (!m_board) return;
    // setText() moves the cursor to the end of the field. Text that already matches is left alone,
    // so a board change does not disturb someone editing in the middle of the idea.
    if (m_idea->text() != m_board->idea()) m_idea->setText(m_board->idea());
    m_add->setEnabled(ChecklistBoardContent::canAdd(m_board->idea()));
    syncRepos();
    m_caption->setText(ChecklistBoardContent::caption(*m_board));
    m_bulk->setVisible(ChecklistBoardContent::showsBulkBar(*m_board));
}

void ChecklistWindowView::syncRepos()
{
    const QList<ChecklistBoardContent::RepoEntry> entries = ChecklistBoardContent::repoEntries(*m_board);
    m_repoBox->setVisible(!entries.isEmpty());
    if (entries != m_repoEntries) {
        // Filled again only when the entries change, so an open list stays open.
        m_repoEntries = entries;
        m_repo->clear();
        // Each choice stores its position in the entries and a separator stores nothing: an entry,
        // a separator and another entry give rows with the data 0, none and 2.
        for (int i = 0; i < entries.size(); ++i) {
            if (entries[i].separator) m_repo->insertSeparator(m_repo->count());
            else m_repo->addItem(entries[i].text, i);
        }
    }
    // Looks for the row whose value equals the board's filter. Separators have no data and are
    // skipped; without a match, -1 leaves the picker with nothing selected.
    int current = -1;
    for (int i = 0; i < m_repo->count(); ++i) {
        const QVariant at = m_repo->itemData(i);
        if (!at.isValid()) continue;
        if (m_repoEntries[at.toInt()].value == m_board->filter()) current = i;
    }
    if (m_repo->currentIndex() != current) m_repo->setCurrentIndex(current);
}
