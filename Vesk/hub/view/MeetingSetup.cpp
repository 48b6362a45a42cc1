/*
 * Shows the sheet for calling a meeting: an agenda, a tickable list of people by team, and a start
 * button. The model holds the agenda and the picks, and the widgets follow it: a tick goes to the
 * model, whose change signal then refreshes every row and the button. The store supplies the list,
 * which is rebuilt when its missions change while rows that remain are reused. Starting passes the
 * model to the store, closes the sheet and then calls the function given by the owner.
 */
#include "hub/view/MeetingSetup.h"

#include "agents/AgentStore.h"
#include "ui/SecondaryLabel.h"
#include "ui/ToneColor.h"

#include <QAbstractTextDocumentLayout>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTextEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

constexpr int sheetWidth = 460;
constexpr int padding = 20;
constexpr int listHeight = 280;

QFont sized(QFont f, int pixels, QFont::Weight weight)
{
    f.setPixelSize(pixels);
    f.setWeight(weight);
    return f;
}

// One person of the room: a checkbox with its two texts; a click anywhere on
// the line ticks it.
class PersonRow : public QWidget {
public:
    // The model is held by reference in the connection, so it must outlive the row's signals. The
    // key is read at the time of the tick, which keeps the connection right after set() has
    // changed it.
    PersonRow(const MeetingSetupModel::Row& row, MeetingSetupModel& model, QWidget* parent = nullptr) : QWidget(parent)
    {
        auto* h = new QHBoxLayout(this);
        h->setSpacing(6);
        m_box = new QCheckBox;
        m_box->setFont(sized(font(), 13, QFont::Medium));
        m_second = new QLabel;
        m_second->setFont(sized(font(), 13, QFont::Normal));
        ToneColor::follow(m_second, ToneColor::secondary());
        h->addWidget(m_box, 0, Qt::AlignVCenter);
        h->addWidget(m_second, 1, Qt::AlignVCenter);
        set(row);
        connect(m_box, &QCheckBox::toggled, this, [this, &model](bool on) { model.setPicked(m_key, on); });
    }
    // Also used on a row already in the list, when its texts or place in the team have changed. It
    // leaves the tick alone; follow() sets that.
    void set(const MeetingSetupModel::Row& row)
    {
        m_key = row.key;
        m_box->setObjectName(row.key);
        m_box->setText(row.first);
        m_second->setText(row.second);
        layout()->setContentsMargins(row.satellite ? 20 : 0, 0, 0, 0);
    }
    void follow(const QSet<QString>& picked)
    {
        // Without the blocker, showing the model's picks would send each changed tick back to the
        // model as if the user had made it.
        const QSignalBlocker quiet(m_box);
        m_box->setChecked(picked.contains(m_key));
    }

protected:
    // Accepting the press makes this row receive the release as well; a plain QWidget ignores it
    // and passes it to its parent.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Letting go outside the row cancels the click, as with a button. The checkbox handles
        // clicks on itself, so those don't toggle it a second time here.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) m_box->toggle();
    }

private:
    QString m_key;
    QCheckBox* m_box = nullptr;
    QLabel* m_second = nullptr;
};

}  // namespace

MeetingSetup::MeetingSetup(const MeetingInvite& invite, AgentStore& store, std::function<void()> opened, QWidget* parent)
    : QDialog(parent), m_store(store), m_opened(std::move(opened)), m_model(invite)
{
    setObjectName(QStringLiteral("meetingSetup"));
    setWindowTitle(QStringLiteral("Call a meeting"));
    setWindowModality(Qt::WindowModal);
    setFixedWidth(sheetWidth);

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(padding, padding, padding, padding);
    v->setSpacing(12);

    auto* title = new QLabel(QStringLiteral("Call a meeting"));
    title->setObjectName(QStringLiteral("title"));
    title->setFont(sized(title->font(), 15, QFont::Bold));
    v->addWidget(title);

    m_agenda = new QTextEdit;
    m_agenda->setObjectName(QStringLiteral("agenda"));
    m_agenda->setAcceptRichText(false);
    m_agenda->setAccessibleName(QStringLiteral("What's it about?"));
    m_agenda->setPlaceholderText(QStringLiteral("The CTO report is off track; what should we change?"));
    m_agenda->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_agenda->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab moves on to the next control instead of typing a tab character.
    m_agenda->setTabChangesFocus(true);
    m_agenda->installEventFilter(this);
    connect(m_agenda, &QTextEdit::textChanged, this, [this] {
        m_model.setAgenda(m_agenda->toPlainText());
        fitAgenda();
    });
    v->addWidget(m_agenda);

    auto* who = new QLabel(QStringLiteral("Who's in the room"));
    who->setFont(sized(who->font(), 13, QFont::DemiBold));
    v->addWidget(who);

    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("room"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list = new QWidget;
    m_list->setAutoFillBackground(false);
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(6);
    m_listLayout->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_scroll->setWidget(m_list);
    m_scroll->viewport()->setAutoFillBackground(false);
    v->addWidget(m_scroll);

    auto* note = new SecondaryLabel(
        QStringLiteral("Each one brings its latest report (a lead, its memory too). One Claude run; the notes arrive in the Meeting room."));
    note->setFont(sized(note->font(), 11, QFont::Normal));
    v->addWidget(note);

    auto* bar = new QHBoxLayout;
    bar->setSpacing(8);
    auto* all = new QPushButton(QStringLiteral("All leads"));
    all->setObjectName(QStringLiteral("allLeads"));
    // A button with autoDefault would take over as the default when focused. Switching it off here
    // and on the next two buttons keeps Return in the sheet meant for starting the meeting.
    all->setAutoDefault(false);
    connect(all, &QPushButton::clicked, this, [this] { m_model.allLeads(m_store.allMissions()); });
    auto* none = new QPushButton(QStringLiteral("No one"));
    none->setObjectName(QStringLiteral("noOne"));
    none->setAutoDefault(false);
    connect(none, &QPushButton::clicked, this, [this] { m_model.noOne(); });
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);  // Esc rejects too
    m_start = new QPushButton(QStringLiteral("Start meeting"));
    m_start->setObjectName(QStringLiteral("start"));
    m_start->setDefault(true);
    connect(m_start, &QPushButton::clicked, this, &MeetingSetup::start);
    bar->addWidget(all);
    bar->addWidget(none);
    bar->addStretch();
    bar->addWidget(cancel);
    bar->addWidget(m_start);
    v->addLayout(bar);

    connect(&m_model, &MeetingSetupModel::changed, this, &MeetingSetup::followModel);
    connect(&store, &AgentStore::allMissionsChanged, this, &MeetingSetup::followStore);
    // The rows must exist before the default picks are made, and followModel() then brings ticks
    // and the start button in line with them. It is called directly so that the button is right
    // even if the picks bring no change signal.
    followStore();
    m_model.pickDefaults(store.allMissions());
    followModel();
    fitAgenda();
    m_agenda->setFocus();
}

// Rebuilds the list from the store's missions. Each row or heading still needed is taken out of
// the old maps and put into new ones, so whatever is left in the old maps at the end belongs to
// someone gone and can be deleted.
void MeetingSetup::followStore()
{
    const QList<MeetingSetupModel::Team> teams = MeetingSetupModel::rows(m_store.allMissions());
    // The flag is for the first call: with no teams the new list would equal the empty m_shown,
    // and the scroll area would never get its height.
    if (m_built && teams == m_shown) return;
    m_built = true;
    m_shown = teams;

    // Rows and headings are kept by key, so a tick or focus survives a refresh.
    while (QLayoutItem* item = m_listLayout->takeAt(0)) delete item;  // the widgets stay
    QHash<QString, QWidget*> rows;
    QHash<QString, QLabel*> headings;
    for (const MeetingSetupModel::Team& team : teams) {
        QLabel* heading = m_headings.take(team.name);
        if (!heading) {
            heading = new QLabel;
            heading->setFont(sized(heading->font(), 11, QFont::DemiBold));
            heading->setContentsMargins(0, 4, 0, 0);
            ToneColor::follow(heading, ToneColor::secondary());
        }
        heading->setText(team.heading);
        headings.insert(team.name, heading);
        m_listLayout->addWidget(heading);
        for (const MeetingSetupModel::Row& row : team.rows) {
            // take() gives null for an unknown key. The cast holds because nothing but PersonRow
            // objects is put into this map.
            auto* person = static_cast<PersonRow*>(m_rows.take(row.key));
            if (person)
                person->set(row);
            else
                person = new PersonRow(row, m_model);
            // A new row starts unticked and a reused one may be out of date, so both take their
            // tick from the model.
            person->follow(m_model.picked());
            rows.insert(row.key, person);
            m_listLayout->addWidget(person);
        }
    }
    // Must come before the maps are replaced, while they still hold just the leftovers.
    qDeleteAll(m_rows);
    qDeleteAll(m_headings);
    m_rows = rows;
    m_headings = headings;

    // As tall as the list, up to 280 points; the rest scrolls.
    m_list->adjustSize();
    // A list 150 tall gets 150 and no scrolling; one of 500 gets 280.
    m_scroll->setFixedHeight(std::min(m_listLayout->sizeHint().height(), listHeight));
    adjustSize();
}

void MeetingSetup::followModel()
{
    for (QWidget* row : std::as_const(m_rows)) static_cast<PersonRow*>(row)->follow(m_model.picked());
    m_start->setEnabled(m_model.canStart());
}

// Called on each text change, and on each resize because a new width wraps the lines differently.
void MeetingSetup::fitAgenda()
{
    // Two lines when empty, growing to four, then it scrolls.
    const int line = m_agenda->fontMetrics().lineSpacing();
    const int frame = 2 * m_agenda->frameWidth() + 2 * int(m_agenda->document()->documentMargin());
    // The document's height includes its margin above and below. It is taken off here so that only
    // text is clamped, and comes back in as part of the frame.
    const int text = int(std::ceil(m_agenda->document()->documentLayout()->documentSize().height()))
                     - 2 * int(m_agenda->document()->documentMargin());
    // With lines of 16, one line of text gives 32, three give 48 and six give 64, each plus the
    // frame.
    const int height = std::clamp(text, 2 * line, 4 * line) + frame;
    // Setting the height causes another resize, which leads back here through the event filter;
    // stopping at an unchanged height ends that circle.
    if (m_agenda->height() == height) return;
    m_agenda->setFixedHeight(height);
    adjustSize();
}

bool MeetingSetup::eventFilter(QObject* watched, QEvent* event)
{
    // Return starts the meeting from the agenda too; Alt+Return or Shift+Return
    // breaks the line.
    if (watched == m_agenda && event->type() == QEvent::Resize) fitAgenda();
    if (watched == m_agenda && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && !(key->modifiers() & (Qt::AltModifier | Qt::ShiftModifier))) {
            // Goes through the button, so the same check and path apply as for a mouse click. When
            // it is disabled the key is still swallowed, and no line break slips into the agenda.
            if (m_start->isEnabled()) m_start->click();
            return true;
        }
        if (enter) {
            // Inserted by hand so that both modifiers give the same break; left to itself,
            // QTextEdit makes a line separator of Shift+Return instead of a new paragraph.
            m_agenda->insertPlainText(QStringLiteral("\n"));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Hands the meeting to the store first, then closes, then tells the owner.
void MeetingSetup::start()
{
    if (!m_model.canStart()) return;
    // A meeting the store skips (one runs, or began under a minute ago) still closes
    // the sheet onto the meeting room, where the running one shows.
    m_model.start(m_store);
    // Copied because accept() closes the sheet and sends its finished signal, and an owner may
    // have it deleted on close. The call below then needs nothing from this object.
    const std::function<void()> opened = m_opened;
    accept();
    if (opened) opened();
}
