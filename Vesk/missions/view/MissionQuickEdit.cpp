/*
 * Builds a small mission editor as three cards, for texts, activity and schedule, over a draft
 * held by m_model. What the user changes goes to the model through edit or setActive; the model's
 * changed signal runs sync, which writes the draft back into the controls and shows only the rows
 * that apply. m_syncing marks that pass, so that controls which also signal on programmatic
 * changes don't feed it back as an edit. Hiding, destruction and quitting all lead to commit.
 */
#include "missions/view/MissionQuickEdit.h"

#include "agents/AgentStore.h"
#include "agents/People.h"
#include "ui/FocusedWheel.h"
#include "ui/GrowingTextEdit.h"
#include "ui/ToggleSwitch.h"
#include "app/Palette.h"
#include "base/Time.h"
#include "missions/MissionFormModel.h"
#include "missions/MissionHost.h"
#include "missions/MissionMarkers.h"
#include "missions/QuickEditModel.h"
#include "missions/view/ScheduleFields.h"
#include "ui/Panel.h"
#include "missions/view/CustomRepeat.h"
#include "ui/LinkButton.h"
#include "ui/SecondaryLabel.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

// A rounded panel of the secondary colour at low opacity.
class Card : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        QColor fill = Palette::secondary(Palette::tone(palette()));
        fill.setAlphaF(0.08);
        Panel::paint(p, QRectF(rect()), 10, fill);
    }
};

}  // namespace

// The model is a child of this widget and is freed with it. The store is kept by reference and
// must outlive the widget, because the destructor still commits to it. The mission starts as
// active unless its markers say it is done.
MissionQuickEdit::MissionQuickEdit(const Agent& agent, AgentStore& store, MissionHost& host, QWidget* parent)
    : QWidget(parent), m_store(store), m_host(host),
      m_model(new QuickEditModel(agent, !MissionMarkers::of(agent).done, this))
{
    setObjectName(QStringLiteral("quickEdit"));
    setFixedWidth(360);
    auto* v = new QVBoxLayout(this);
    // Of the 360 pixels, 14 go to each side, leaving 332 for a card; the card's own margins of 10
    // leave 312 for a row.
    v->setContentsMargins(14, 14, 14, 14);
    v->setSpacing(10);

    m_title = new QLineEdit;
    m_title->setObjectName(QStringLiteral("title"));
    m_title->setPlaceholderText(QStringLiteral("Title"));
    m_title->setFrame(false);
    QFont big = m_title->font();
    big.setPixelSize(17);
    big.setBold(true);
    m_title->setFont(big);
    // textEdited fires for typing but not for setText, so this handler needs no m_syncing check.
    connect(m_title, &QLineEdit::textEdited, this, [this](const QString& t) { m_model->edit([&](MissionDraft& d) { d.title = t; }); });
    m_brief = new GrowingTextEdit(1, 4);
    m_brief->setObjectName(QStringLiteral("brief"));
    m_brief->setPlaceholderText(QStringLiteral("What it's for"));
    m_brief->setFrameShape(QFrame::NoFrame);
    connect(m_brief, &GrowingTextEdit::textChanged, this, [this] {
        // textChanged also fires when sync sets the text; without this check a redraw would come
        // back as an edit.
        if (m_syncing) return;
        const QString t = m_brief->toPlainText();
        m_model->edit([&](MissionDraft& d) { d.brief = t; });
    });
    m_untilRow = new QWidget;
    auto* until = new QHBoxLayout(m_untilRow);
    until->setContentsMargins(0, 0, 0, 0);
    until->setSpacing(4);
    until->addWidget(new SecondaryLabel(QStringLiteral("Until")));
    m_until = new QLineEdit;
    m_until->setObjectName(QStringLiteral("until"));
    m_until->setPlaceholderText(QStringLiteral("it shows delivered"));
    m_until->setFrame(false);
    connect(m_until, &QLineEdit::textEdited, this, [this](const QString& t) { m_model->edit([&](MissionDraft& d) { d.until = t; }); });
    until->addWidget(m_until, 1);
    v->addWidget(card({m_title, m_brief, m_untilRow}));

    auto* activeRow = new QWidget;
    auto* ah = new QHBoxLayout(activeRow);
    ah->setContentsMargins(0, 0, 0, 0);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(new QLabel(QStringLiteral("Active")));
    m_activeNote = new SecondaryLabel(QString(), nullptr, 0.85);
    m_activeNote->setObjectName(QStringLiteral("activeNote"));
    texts->addWidget(m_activeNote);
    ah->addLayout(texts, 1);
    m_active = new ToggleSwitch;
    m_active->setObjectName(QStringLiteral("active"));
    m_active->setCheckable(true);
    // sync's setChecked raises toggled too when the state differs, hence the check.
    connect(m_active, &ToggleSwitch::toggled, this, [this](bool on) {
        if (!m_syncing) m_model->setActive(on);
    });
    ah->addWidget(m_active, 0, Qt::AlignVCenter);
    v->addWidget(card({activeRow}));

    m_fields = ScheduleFields::make(
        {QStringLiteral("When you press ▶"), false, false}, [this](const auto& change) { m_model->edit(change); }, m_syncing);
    m_runsRow = row(QStringLiteral("Runs"), m_fields.startNow, QStringLiteral("runs"));
    m_repeatRow = row(QStringLiteral("Repeat"), m_fields.repeat, QStringLiteral("repeatRow"));
    m_everyRow = row(QStringLiteral("Every"), m_fields.custom, QStringLiteral("everyRow"));
    m_atRow = row(QStringLiteral("At"), m_fields.at, QStringLiteral("atRow"));
    m_onRow = row(QStringLiteral("On"), m_fields.on, QStringLiteral("onRow"));
    m_endsRow = row(QStringLiteral("End repeat"), m_fields.ends, QStringLiteral("endsRow"));
    // startAt and endAt stand in the card without a labelled row, so sync passes their visibility
    // to ScheduleFields::show instead of hiding a row.
    v->addWidget(card({m_runsRow, m_fields.startAt, m_repeatRow, m_everyRow, m_atRow, m_onRow, m_endsRow, m_fields.endAt}));

    auto* foot = new QHBoxLayout;
    auto* note = new SecondaryLabel(QuickEditModel::footer(), nullptr, 0.8);
    foot->addWidget(note, 1);
    auto* more = new LinkButton(QStringLiteral("More options…"), LinkButton::Ink::link);
    more->setObjectName(QStringLiteral("moreOptions"));
    more->setToolTip(QStringLiteral("Everything else: the kind of mission, officer role, skills"));
    connect(more, &LinkButton::clicked, this, &MissionQuickEdit::moreOptions);
    foot->addWidget(more, 0, Qt::AlignBottom);
    v->addLayout(foot);

    // Plain fields: the card shows through.
    for (QWidget* field : {static_cast<QWidget*>(m_title), static_cast<QWidget*>(m_brief), static_cast<QWidget*>(m_until)})
        field->setStyleSheet(QStringLiteral("background: transparent;"));
    FocusedWheel::install(this);
    connect(m_model, &QuickEditModel::changed, this, &MissionQuickEdit::sync);
    // Quitting with the pop-over open still saves what was typed.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &MissionQuickEdit::commit);
    // The header gives the control pointers no initial value, so the first sync must wait until
    // every control exists.
    sync();
}

// Needed besides hideEvent: a hide during the base class destructor no longer reaches this class's
// override. m_model is still alive here, as child objects are deleted later, by the base
// destructor.
MissionQuickEdit::~MissionQuickEdit() { commit(); }

void MissionQuickEdit::commit() { m_model->commit(m_store); }

void MissionQuickEdit::moreOptions() { m_model->moreOptions(m_host, People::shared()); }

// Qt also delivers this when a parent is hidden, so closing the surrounding pop-over is enough to
// commit.
void MissionQuickEdit::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    commit();
}

// The rows are created without a parent; adding them to the card's layout makes the card their
// owner, and the caller's layout then takes the card.
QWidget* MissionQuickEdit::card(const QList<QWidget*>& rows)
{
    auto* c = new Card;
    auto* v = new QVBoxLayout(c);
    v->setContentsMargins(10, 10, 10, 10);
    v->setSpacing(8);
    for (QWidget* w : rows) v->addWidget(w);
    return c;
}

// Label and control share one wrapper, so sync hides both with a single setVisible. The name goes
// on the wrapper, not on the control.
QWidget* MissionQuickEdit::row(const QString& label, QWidget* content, const QString& name)
{
    auto* w = new QWidget;
    w->setObjectName(name);
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    auto* words = new QLabel(label);
    words->setBuddy(content);  // names a drop-down, whose own name here is its value
    h->addWidget(words);
    h->addStretch(1);
    h->addWidget(content);
    return w;
}

void MissionQuickEdit::sync()
{
    m_syncing = true;
    const MissionDraft& d = m_model->d();
    const QuickEditModel::Rows r = QuickEditModel::rows(d);
    // setText moves the cursor to the end, so it is skipped when the text already matches. After
    // typing in the middle of a title the draft equals the field, and the cursor stays where it
    // was.
    if (m_title->text() != d.title) m_title->setText(d.title);
    m_brief->setTextKeepingCursor(d.brief);
    m_untilRow->setVisible(r.until);
    if (m_until->text() != d.until) m_until->setText(d.until);
    m_active->setChecked(m_model->active());
    m_activeNote->setText(QuickEditModel::activeNote(m_model->active()));
    ScheduleFields::show({m_fields.startNow, m_fields.startAt, m_fields.repeat, m_fields.custom, m_fields.at, m_fields.on, m_fields.ends, m_fields.endAt}, d, r.startAt, r.endAt);
    m_runsRow->setVisible(r.runs);
    m_repeatRow->setVisible(r.repeat);
    m_everyRow->setVisible(r.every);
    m_atRow->setVisible(r.at);
    m_onRow->setVisible(r.on);
    m_endsRow->setVisible(r.endRepeat);
    m_syncing = false;
}
