/*
 * Lays out the checklist once, then redraws it from the setup model and the Kokoro installer. The
 * constructor makes the widgets and connects both changed signals to refresh(), which turns
 * current state into texts and visibility and changes neither source. Presses go the other way, to
 * the model, the installer or a terminal, and their results come back through those signals.
 * Showing the view starts the model's checks and hiding it stops them.
 */
#include "setup/view/SetupChecklistView.h"

#include "app/Palette.h"
#include "platform/Clipboard.h"
#include "setup/Setup.h"
#include "setup/SetupModel.h"
#include "setup/SetupRows.h"
#include "setup/view/CheckRow.h"
#include "setup/view/SetupLook.h"
#include "setup/view/SetupMark.h"
#include "ui/SecondaryLabel.h"
#include "voice/KokoroInstaller.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int checklistInset = 24;

QLabel* sectionHeading(const QString& text, QWidget* parent)
{
    auto* l = new SecondaryLabel(text, parent);
    SetupLook::size(l, SetupLook::subheadline, QFont::DemiBold);
    return l;
}

// Translates a model row into what CheckRow draws. A row with a step gets it as a prefix, so step
// 2 titled "Sign in" reads "2. Sign in"; a row without one keeps its plain title.
CheckRow::Shown shownOf(const SetupRows::Row& r)
{
    CheckRow::Shown s;
    s.done = r.done;
    s.title = r.step ? QString::number(*r.step) + QStringLiteral(". ") + r.title : r.title;
    s.why = r.why;
    s.command = r.command;
    // An install or sign-in button only runs a command; the permissions row asks instead.
    s.button = (r.command.isEmpty() && r.id != QLatin1String("permissions")) ? QString() : r.button;
    s.waiting = r.waiting;
    return s;
}

}  // namespace

SetupChecklistView::SetupChecklistView(SetupModel& model, KokoroInstaller& kokoro, QWidget* parent)
    : QWidget(parent), m_model(model), m_kokoro(kokoro)
{
    // Only the width is fixed; the height follows whichever rows and notes are visible.
    setFixedWidth(width);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(checklistInset, checklistInset, checklistInset, checklistInset);
    column->setSpacing(14);
    column->addWidget(header());
    column->addSpacing(4);
    column->addWidget(sectionHeading(SetupRows::neededHeading(), this));

    const auto addRow = [this, column](const QString& id) {
        auto* r = new CheckRow(3, this);
        // The id doubles as the object name: row() finds the widget by it and the press handler
        // below tells the permissions row by it. It must equal the id of the SetupRows row, or
        // refresh() skips the widget.
        r->setObjectName(id);
        connect(r, &CheckRow::copied, this, [](const QString& command) { Clipboard::shared().setText(command); });
        // The command is read from the row at press time, so it is the one last set by refresh().
        // A row with no command, other than permissions, ignores the press.
        connect(r, &CheckRow::pressed, this, [this, r] {
            if (r->objectName() == QLatin1String("permissions")) m_model.allowVoice();
            else if (!r->shown().command.isEmpty()) {
                const bool started = Setup::runInTerminal(r->shown().command);
                // Set on each attempt, so a later successful start hides the note again. The label
                // is created after the rows, which works because it is reached through this only
                // when a press arrives.
                m_noTerminal->setVisible(!started);
            }
        });
        m_rows << r;
        column->addWidget(r);
    };
    for (const char* id : {"claude", "signin", "uv"}) addRow(QString::fromLatin1(id));
    column->addSpacing(6);
    auto* talk = sectionHeading(SetupRows::talkHeading(), this);
    talk->setObjectName(QStringLiteral("talkHeading"));
    column->addWidget(talk);
    column->addWidget(kokoroRow());
    for (const char* id : {"microphone", "permissions"}) addRow(QString::fromLatin1(id));

    // Said in the window: a press that starts nothing would otherwise look ignored.
    m_noTerminal = new QLabel(Setup::noTerminalNote(), this);
    m_noTerminal->setObjectName(QStringLiteral("noTerminal"));
    m_noTerminal->setWordWrap(true);
    SetupLook::size(m_noTerminal, SetupLook::caption);
    m_noTerminal->hide();
    column->addWidget(m_noTerminal);

    column->addSpacing(6);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    auto* again = new QPushButton(QStringLiteral("Check Again"), this);
    connect(again, &QPushButton::clicked, this, [this] { m_model.refresh(); });
    buttons->addWidget(again);
    buttons->addStretch();
    m_close = new QPushButton(this);
    m_close->setDefault(true);
    m_close->setAutoDefault(true);
    connect(m_close, &QPushButton::clicked, this, &SetupChecklistView::closeRequested);
    buttons->addWidget(m_close);
    column->addLayout(buttons);
    m_hint = new SecondaryLabel(SetupRows::hint(), this);
    SetupLook::size(m_hint, SetupLook::caption);
    column->addWidget(m_hint);

    // Connected once every widget exists, because refresh() uses them without null checks. The
    // direct call after it fills in texts that were left empty above, such as the closing
    // button's.
    connect(&m_model, &SetupModel::changed, this, &SetupChecklistView::refresh);
    connect(&m_kokoro, &KokoroInstaller::changed, this, &SetupChecklistView::refresh);
    refresh();
}

QWidget* SetupChecklistView::header() { return SetupLook::header(SetupRows::heading(), SetupRows::intro(), this); }

QWidget* SetupChecklistView::kokoroRow()
{
    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("kokoro"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    m_kokoroMark = new SetupMark(box);
    row->addWidget(m_kokoroMark, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(3);
    auto* title = new QLabel(QStringLiteral("Kokoro voices"), box);
    SetupLook::size(title, SetupLook::headline, QFont::Bold);
    column->addWidget(title);
    m_progress = new QProgressBar(box);
    // Counts in thousandths, to match the scaling in refresh().
    m_progress->setRange(0, 1000);
    m_progress->setTextVisible(false);
    m_progress->setMaximumWidth(260);
    m_progress->setFixedHeight(8);
    column->addWidget(m_progress);
    m_progressText = new SecondaryLabel({}, box);
    SetupLook::size(m_progressText, SetupLook::caption);
    column->addWidget(m_progressText);
    m_preparing = new QProgressBar(box);
    // An empty range from 0 to 0 makes Qt draw a busy bar with no percentage. The cast is needed
    // because the member is declared as a plain QWidget.
    static_cast<QProgressBar*>(m_preparing)->setRange(0, 0);
    static_cast<QProgressBar*>(m_preparing)->setTextVisible(false);
    m_preparing->setFixedSize(60, 8);
    column->addWidget(m_preparing);
    m_kokoroText = new SecondaryLabel({}, box);
    SetupLook::size(m_kokoroText, SetupLook::body);
    column->addWidget(m_kokoroText);
    m_kokoroFailed = new QLabel(box);
    m_kokoroFailed->setWordWrap(true);
    SetupLook::size(m_kokoroFailed, SetupLook::caption);
    QPalette red = m_kokoroFailed->palette();
    red.setColor(QPalette::WindowText, Palette::system(Palette::System::red));
    m_kokoroFailed->setPalette(red);
    column->addWidget(m_kokoroFailed);
    row->addLayout(column, 1);
    m_kokoroButton = new QPushButton(box);
    // Nothing is redrawn here; the row changes when the installer emits changed.
    connect(m_kokoroButton, &QPushButton::clicked, this, [this] { m_kokoro.start(); });
    row->addWidget(m_kokoroButton, 0, Qt::AlignTop);
    m_kokoroWaiting = new SecondaryLabel({}, box);
    m_kokoroWaiting->setWordWrap(false);
    SetupLook::size(m_kokoroWaiting, SetupLook::caption);
    row->addWidget(m_kokoroWaiting, 0, Qt::AlignTop);
    return box;
}

// Searches only the CheckRow widgets, so "kokoro" gives null, as does any unknown id. Callers must
// check the result.
CheckRow* SetupChecklistView::row(const QString& id) const
{
    for (CheckRow* r : m_rows)
        if (r->objectName() == id) return r;
    return nullptr;
}

void SetupChecklistView::refresh()
{
    // Collects the rows for both sections in one list; their order here does not matter, since
    // each is matched to its widget by id.
    QList<SetupRows::Row> rows = SetupRows::needed(m_model);
    rows << SetupRows::microphone(m_model) << SetupRows::permissions(m_model);
    for (const SetupRows::Row& r : rows)
        if (CheckRow* w = row(r.id)) w->set(shownOf(r));

    using Shows = SetupRows::KokoroRow::Shows;
    const SetupRows::KokoroRow k = SetupRows::kokoro(m_model, SetupRows::Kokoro::of(m_kokoro));
    m_kokoroMark->set(k.done);
    m_progress->setVisible(k.shows == Shows::progress);
    // A fraction of 0.4567 becomes 456 of 1000; the cast drops the rest.
    m_progress->setValue(int(k.fraction * 1000));
    // The same k.text goes to one of two labels: the small one while progressing or preparing, the
    // body-sized one in the text state. The other is emptied and hidden, so no stale text remains.
    m_progressText->setVisible(k.shows != Shows::text);
    m_progressText->setText(k.shows != Shows::text ? k.text : QString());
    m_preparing->setVisible(k.shows == Shows::preparing);
    m_kokoroText->setText(k.shows == Shows::text ? k.text : QString());
    m_kokoroText->setVisible(k.shows == Shows::text);
    // A failure is shown beside whatever state the row is in, and disappears at the next refresh
    // without one.
    m_kokoroFailed->setText(k.failed.value_or(QString()));
    m_kokoroFailed->setVisible(k.failed.has_value());
    m_kokoroButton->setText(k.button);
    m_kokoroButton->setVisible(!k.button.isEmpty());
    m_kokoroWaiting->setText(k.waiting);
    m_kokoroWaiting->setVisible(!k.waiting.isEmpty());

    m_close->setText(SetupRows::closeText(m_model));
    m_hint->setVisible(!m_model.ready());
}

// Reads the button itself, so the answer is as of the last refresh(), not the model's state this
// instant.
QString SetupChecklistView::closeText() const
{
    return m_close->text();
}

void SetupChecklistView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Paired with stop() in hideEvent(), so the model is not left checking for a hidden view.
    m_model.start();
}

void SetupChecklistView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_model.stop();
}
