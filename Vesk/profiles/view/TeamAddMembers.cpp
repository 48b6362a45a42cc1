/*
 * Shows who a new chat is for, who can be added and the first message, and keeps all three in the
 * form of the shared chat state. Chips, rows and fields write to the form or go through
 * AddMembers; when the form reports a change, refresh() lists the contacts again and brings every
 * widget in line. Changes in the store go through readPeople() first, which renews the cached
 * contacts and missions. While the pane shows, a key monitor on the application passes key presses
 * to AddMembers, and hiding or destroying the pane takes it away.
 */
#include "profiles/view/TeamAddMembers.h"

#include "agents/AgentStore.h"
#include "app/Mirel.h"
#include "app/Palette.h"
#include "profiles/view/FlowChips.h"
#include "profiles/view/PillStyle.h"
#include "profiles/view/ProblemLine.h"
#include "profiles/view/Tints.h"
#include "teamchat/chats/Contacts.h"
#include "teamchat/TeamChatState.h"
#include "teamchat/thread/ThreadParts.h"
#include "teamchat/view/TeamAvatarView.h"
#include "ui/Backdrop.h"
#include "ui/PaletteFollow.h"
#include "ui/Symbols.h"
#include "ui/ToneColor.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTextBlock>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using Tints::faded;
using Tints::sized;

// One selectable contact: avatar, name over detail, and a check circle; the
// best match sits on a faint accent.
class PickRow final : public QAbstractButton {
public:
    PickRow(const TeamContact& contact, bool indent, QWidget* parent)
        : QAbstractButton(parent), m_contact(contact), m_indent(indent)
    {
        setCursor(Qt::PointingHandCursor);
        // Reached by Tab, picked by Space or Return; a click leaves the focus in the
        // search field, so Delete still works on the chips.
        setFocusPolicy(Qt::TabFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setText(contact.shortName.value_or(contact.name));
    }
    // Called for every listed row at each refresh, so an unchanged row returns early and is not
    // painted again. The text follows the contact too, with the full name where there is no short
    // one.
    void present(const TeamContact& contact, bool picked, bool best)
    {
        if (contact == m_contact && picked == m_picked && best == m_best) return;
        m_contact = contact;
        m_picked = picked;
        m_best = best;
        setText(contact.shortName.value_or(contact.name));
        update();
    }
    bool best() const { return m_best; }
    bool picked() const { return m_picked; }
    // The avatar with 6 points above and below: 48 for a contact on its own, 42 for an indented
    // seat.
    QSize sizeHint() const override { return {300, avatarSize() + 12}; }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // Return is handled here as a click, because the base class by default presses a button
        // with Space. With a modifier held, the key goes on to the base class.
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
            click();
            return;
        }
        QAbstractButton::keyPressEvent(event);
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor accent = palette().color(QPalette::Highlight);
        if (m_best) p.fillRect(rect(), faded(accent, 0.12));
        if (hasFocus()) {
            p.setPen(QPen(accent, 2));
            p.drawRoundedRect(QRectF(rect()).adjusted(3, 2, -3, -2), 6, 6);
        }
        const Palette::Tone tone = Palette::tone(palette());
        const qreal left = m_indent ? 46 : 16;
        const qreal a = avatarSize();
        TeamAvatarView::paint(&p, QRectF(left, (height() - a) / 2, a, a), m_contact.avatar, false, tone);
        const qreal textLeft = left + a + 11;
        // What is left after the avatar and a right side of 16 margin, 18 check circle and 11 gap.
        // In a row 400 wide the text starts at 16 + 36 + 11 = 63 and gets 292; for a seat it
        // starts at 46 + 30 + 11 = 87 and gets 268.
        const qreal textWidth = width() - textLeft - 16 - 18 - 11;
        const QFont nameFont = sized(font(), 14, QFont::Medium);
        const QFont detailFont = sized(font(), 11);
        const qreal nameH = QFontMetricsF(nameFont).height();
        const qreal detailH = QFontMetricsF(detailFont).height();
        const qreal top = (height() - nameH - 1 - detailH) / 2;
        p.setFont(nameFont);
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(QRectF(textLeft, top, textWidth, nameH), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(nameFont).elidedText(text(), Qt::ElideRight, textWidth));
        p.setFont(detailFont);
        p.setPen(Palette::secondary(tone));
        p.drawText(QRectF(textLeft, top + nameH + 1, textWidth, detailH), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(detailFont).elidedText(m_contact.detail, Qt::ElideRight, textWidth));
        const QRectF check(width() - 16 - 18, (height() - 18) / 2, 18, 18);
        if (m_picked) Symbols::paint(&p, check, QStringLiteral("checkmark.circle.fill"), accent);
        else Symbols::paint(&p, check, QStringLiteral("circle"), faded(Palette::secondary(tone), 0.45));
    }

private:
    int avatarSize() const { return m_indent ? 30 : 36; }

    TeamContact m_contact;
    bool m_indent;
    bool m_picked = false;
    bool m_best = false;
};

// A mission's heading over its seats: its avatar and title.
class MissionHeading final : public QWidget {
public:
    MissionHeading(const Agent& mission, QWidget* parent) : QWidget(parent) { setMission(mission); }
    // Compares what is drawn, not the whole mission, so a change elsewhere in the mission costs no
    // repaint.
    void setMission(const Agent& mission)
    {
        const TeamAvatar avatar = ThreadParts::avatar(mission);
        const QString title = mission.title();
        if (avatar == m_avatar && title == m_title) return;
        m_avatar = avatar;
        m_title = title;
        update();
    }
    QSize sizeHint() const override { return {300, 12 + 22 + 2}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const Palette::Tone tone = Palette::tone(palette());
        TeamAvatarView::paint(&p, QRectF(16, 12, 22, 22), m_avatar, false, tone);
        p.setFont(sized(font(), 13, QFont::DemiBold));
        p.setPen(Palette::secondary(tone));
        p.drawText(QRectF(16 + 22 + 9, 12, width() - 16 - 22 - 9 - 16, 22), Qt::AlignLeft | Qt::AlignVCenter, m_title);
    }

private:
    TeamAvatar m_avatar;
    QString m_title;
};

// The message field's rounded box.
class FieldBox final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const Palette::Tone tone = Palette::tone(palette());
        // Half the width of the 0.5 line lies outside its path; moving the path in by 0.25 keeps
        // the whole line within the widget.
        const QRectF r = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
        QPainterPath path;
        path.addRoundedRect(r, 18, 18);
        p.fillPath(path, Palette::field(tone));
        p.setPen(QPen(faded(Palette::edge(tone), 0.6), 0.5));
        p.drawPath(path);
    }
};

// The send button's face, as in the chat composer.
class SendButton final : public QAbstractButton {
public:
    explicit SendButton(QWidget* parent) : QAbstractButton(parent)
    {
        setAccessibleName(QStringLiteral("Send"));
        setFixedSize(34, 34);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (!isEnabled()) p.setOpacity(0.4);
        p.setPen(Qt::NoPen);
        p.setBrush(palette().color(QPalette::Highlight));
        p.drawEllipse(QRectF(rect()));
        // The 15 point arrow sits in the middle of the 34 point circle: (34 - 15) / 2 = 9.5.
        Symbols::paint(&p, QRectF(9.5, 9.5, 15, 15), QStringLiteral("arrow.up"), Qt::white);
    }
};

// The pane's key monitor on the application, alive while the pane shows.
class ChipKeys final : public QObject {
public:
    // Holds the state by reference, so the state must outlive the monitor.
    ChipKeys(TeamChatState& state, QObject* parent) : QObject(parent), m_state(state) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A key press reaches the window first, then the focused widget and, while
        // ignored, its parents: only the widgets count, and each answer is the same.
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // Every key press in the application comes by here, whichever widget has the focus, with
        // just the fact whether it is Backspace. An answer of true stops the key before the widget
        // gets it.
        return AddMembers::keyDown(key->key() == Qt::Key_Backspace, m_state);
    }

private:
    TeamChatState& m_state;
};

}  // namespace

// Builds the pane from top to bottom: the "To:" line, the scrolling list, the problem line and the
// composer. The store and the state are kept by reference and must outlive the pane, since even
// the destructor goes to the state to remove the key monitor.
TeamAddMembers::TeamAddMembers(AgentStore& store, TeamChatState& state, QWidget* parent)
    : QWidget(parent), m_store(store), m_state(state)
{
    auto* back = new Backdrop(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(back);
    auto* column = new QVBoxLayout(back);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The "To:" line.
    auto* toLine = new QWidget(back);
    auto* to = new QHBoxLayout(toLine);
    to->setContentsMargins(16, 12, 16, 12);
    to->setSpacing(8);
    auto* toLabel = new QLabel(QStringLiteral("To:"), toLine);
    toLabel->setContentsMargins(0, 4, 0, 0);
    ToneColor::follow(toLabel, ToneColor::secondary());
    // The chips field changes nothing itself: each action passes the user's step on, and the new
    // content comes back through setContent() in refresh().
    FlowChips::Actions actions;
    actions.remove = [this](const QString& id) { AddMembers::removeChip(id, m_state); };
    actions.search = [this](const QString& text) { m_state.form().setPickSearch(text); };
    actions.picked = [this](const std::optional<QString>& id) { m_state.form().setChipPicked(id); };
    // Works on a list made at this moment from the store and the form, not on the m_listing of the
    // last refresh.
    actions.submit = [this] { AddMembers::submit(AddMembers::list(m_store, m_state), m_state); };
    actions.focusChanged = [this](bool typing) { m_state.form().setToFocused(typing); };
    m_chips = new FlowChips(std::move(actions), toLine);
    auto* cancel = new QToolButton(toLine);
    cancel->setAutoRaise(true);
    cancel->setToolTip(QStringLiteral("Cancel"));
    cancel->setAccessibleName(QStringLiteral("Cancel"));
    PaletteFollow::icon(cancel, QStringLiteral("xmark.circle.fill"), 16);
    // Goes back to the thread and leaves the form as it is.
    connect(cancel, &QAbstractButton::clicked, this, [this] { m_state.setPane(TeamChatState::Pane::thread); });
    m_cancel = cancel;
    // The picked agents can meet instead: the meeting pane, with the assistant in the chair.
    // Always in view, so the way to a meeting is seen before anyone is picked.
    m_meeting = new PillButton(QStringLiteral("Meeting…"), false, toLine);
    m_meeting->setObjectName(QStringLiteral("callMeeting"));
    connect(m_meeting, &QAbstractButton::clicked, this, [this] { AddMembers::callMeeting(m_state); });
    to->addWidget(toLabel, 0, Qt::AlignTop);
    to->addWidget(m_chips, 1, Qt::AlignTop);
    to->addWidget(m_meeting, 0, Qt::AlignTop);
    to->addWidget(cancel, 0, Qt::AlignTop);
    column->addWidget(toLine);
    auto* divider = new QWidget(back);
    divider->setFixedHeight(1);
    divider->setAutoFillBackground(true);
    ToneColor::follow(divider, [](Palette::Tone tone, const QPalette&) { return Palette::edge(tone); },
                      QPalette::Window);
    column->addWidget(divider);

    // The list.
    m_scroll = new QScrollArea(back);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setFocusPolicy(Qt::NoFocus);  // a click in the list would take the focus from the search
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list = new QWidget(m_scroll);
    m_list->setAttribute(Qt::WA_TranslucentBackground);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_rows = new QVBoxLayout(m_list);
    m_rows->setContentsMargins(0, 6, 0, 6);
    m_rows->setSpacing(0);
    // The stretch stays the last item, because refresh() inserts the rows from index 0. It takes
    // up the spare height, so a short list keeps to the top.
    m_rows->addStretch(1);
    m_scroll->setWidget(m_list);
    m_list->setAutoFillBackground(false);  // the pane's background shows through
    column->addWidget(m_scroll, 1);

    // This heading and the no-match line below are made once and kept outside m_kept, which is why
    // refresh() sets their visibility separately.
    m_peopleHeading = new QLabel(QStringLiteral("Not on a mission"), m_list);
    m_peopleHeading->setFont(sized(font(), 13, QFont::DemiBold));
    m_peopleHeading->setContentsMargins(16, 12, 16, 2);
    ToneColor::follow(m_peopleHeading, ToneColor::secondary());
    m_peopleHeading->hide();
    m_noMatch = new QLabel(m_list);
    m_noMatch->setContentsMargins(30, 30, 30, 30);
    m_noMatch->setWordWrap(true);
    ToneColor::follow(m_noMatch, ToneColor::secondary());
    m_noMatch->hide();

    // The problem line and the composer.
    m_error = new ProblemLine(back);
    m_error->setContentsMargins(16, 0, 16, 6);
    column->addWidget(m_error);

    auto* composer = new QWidget(back);
    auto* row = new QHBoxLayout(composer);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(8);
    auto* box = new FieldBox(composer);
    auto* boxLayout = new QHBoxLayout(box);
    boxLayout->setContentsMargins(12, 8, 12, 8);
    m_message = new QPlainTextEdit(box);
    m_message->setAccessibleName(QStringLiteral("Message"));
    m_message->setFrameShape(QFrame::NoFrame);
    m_message->setTabChangesFocus(true);
    m_message->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_message->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_message->viewport()->setAutoFillBackground(false);
    m_message->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    m_message->document()->setDocumentMargin(0);
    m_message->setFont(sized(font(), 14));
    // Lets eventFilter() see Return before the editor turns it into a new line.
    m_message->installEventFilter(this);
    boxLayout->addWidget(m_message);
    m_send = new SendButton(composer);
    connect(m_send, &QAbstractButton::clicked, this, &TeamAddMembers::send);
    connect(m_message, &QPlainTextEdit::textChanged, this, [this] {
        // refresh() may replace the text itself; without this check that would be written back to
        // the form in the middle of the refresh.
        if (m_updating) return;
        m_state.form().setNewMessage(m_message->toPlainText());
    });
    row->addWidget(box, 1);
    row->addWidget(m_send, 0, Qt::AlignVCenter);
    column->addWidget(composer);

    connect(&state.form(), &NewChatForm::changed, this, &TeamAddMembers::refresh);
    connect(&store, &AgentStore::agentsChanged, this, &TeamAddMembers::readPeople);
    connect(&store, &AgentStore::allMissionsChanged, this, &TeamAddMembers::readPeople);
    // Comes last, because it ends in refresh(), which uses all the widgets made above.
    readPeople();
}

// Collects contacts and missions when the store changes or the pane appears. A change in the form,
// such as a typed search letter, runs refresh() alone and filters these cached lists.
void TeamAddMembers::readPeople()
{
    m_contacts = Contacts::contacts(m_store);
    m_missions = AddMembers::missionOrder(m_store.allMissions());
    refresh();
}

// A pane can be destroyed without being hidden first. The monitor is its child and would die with
// it, leaving the form with a pointer to a deleted object.
TeamAddMembers::~TeamAddMembers() { removeMonitor(); }

// Finds or makes the row for a contact and gives it the current pick and best-match marks. The
// same agent can have two rows, a plain one under "ada" and a seat under "ada|seat", as indent is
// fixed when a row is made. Rows stay in m_kept for reuse, so one that returns to the list is the
// same widget, with its focus handling and connections intact.
QWidget* TeamAddMembers::rowFor(const TeamContact& contact, bool indent)
{
    const QString key = contact.id + (indent ? QStringLiteral("|seat") : QString());
    // A reference to the slot itself: a new key starts as null, and storing the row through it
    // fills the map.
    QWidget*& kept = m_kept[key];
    if (!kept) {
        auto* row = new PickRow(contact, indent, m_list);
        row->setObjectName(contact.id);
        // Copied for the handler, because the contact belongs to a listing that the next refresh
        // replaces.
        const QString id = contact.id;
        connect(row, &QAbstractButton::clicked, this, [this, id] { AddMembers::toggle(id, m_state); });
        kept = row;
    }
    // Reads m_listing, so refresh() must have stored the new listing before it asks for rows.
    static_cast<PickRow*>(kept)->present(contact, m_state.form().picks().contains(contact.id),
                                      m_listing.best && m_listing.best->id == contact.id);
    return kept;
}

// Headings share m_kept with the rows; the "#" before the mission's name marks their keys, and the
// cast below relies on such a key holding a heading. The object name is the same string, which
// shownRows() reports.
QWidget* TeamAddMembers::headingFor(const Agent& mission)
{
    QWidget*& kept = m_kept[QLatin1Char('#') + mission.name];
    if (!kept) {
        kept = new MissionHeading(mission, m_list);
        kept->setObjectName(QLatin1Char('#') + mission.name);
    }
    static_cast<MissionHeading*>(kept)->setMission(mission);
    return kept;
}

// Rebuilds what the pane shows from the form and the cached lists. The order matters: the listing
// first, as the rows read it, then the wanted order of widgets, then the layout, and at the end
// the composer and the buttons.
void TeamAddMembers::refresh()
{
    // Set for the whole run, so text put into the message field below is not taken for typing.
    m_updating = true;
    const NewChatForm& form = m_state.form();
    m_listing = AddMembers::listIn(m_contacts, m_missions, form.pickSearch(), form.picks());
    m_chips->setContent(AddMembers::chips(form.picks(), m_contacts, m_store.allMissions()), form.pickSearch(),
                        form.chipPicked(), QStringLiteral("Mirel or an agent"));

    // The rows in order; rows no longer listed are hidden, not rebuilt.
    QList<QWidget*> order;
    for (const TeamContact& c : m_listing.assistant) order << rowFor(c, false);
    for (const AddMembers::Section& s : m_listing.sections) {
        order << headingFor(s.mission);
        for (const TeamContact& c : s.seats) order << rowFor(c, true);
    }
    if (!m_listing.people.isEmpty()) {
        order << m_peopleHeading;
        for (const TeamContact& c : m_listing.people) order << rowFor(c, false);
    }
    if (m_listing.matches.isEmpty()) {
        m_noMatch->setText(AddMembers::noMatch(m_listing.query));
        order << m_noMatch;
    }
    // Takes out the layout items but not their widgets, which stay alive in m_list. Going
    // backwards keeps the indexes still to come valid, and the stretch stays because its item has
    // no widget.
    for (qsizetype i = m_rows->count() - 1; i >= 0; --i) {
        if (m_rows->itemAt(int(i))->widget()) delete m_rows->takeAt(int(i));
    }
    for (qsizetype i = 0; i < order.size(); ++i) m_rows->insertWidget(int(i), order.at(i));
    // A widget outside the layout would still be painted at its old place, so rows that dropped
    // out have to be hidden.
    for (QWidget* w : m_kept) w->setVisible(order.contains(w));
    m_peopleHeading->setVisible(order.contains(m_peopleHeading));
    m_noMatch->setVisible(order.contains(m_noMatch));

    const std::optional<QString> error = m_state.form().groupError();
    m_error->setProblem(error);
    // Replaced only when different: setPlainText() also resets the cursor and the undo history,
    // which would break every keystroke, since typing itself changes the form.
    if (m_message->toPlainText() != m_state.form().newMessage()) m_message->setPlainText(m_state.form().newMessage());
    if (const QString placeholder = AddMembers::placeholder(m_state); m_message->placeholderText() != placeholder) {
        m_message->setPlaceholderText(placeholder);
        m_message->viewport()->update();  // a shown placeholder's new words are not painted otherwise
    }
    m_message->setEnabled(AddMembers::canType(m_state));
    // One to six lines.
    const int lines = qBound(1, m_message->document()->lineCount(), 6);
    m_message->setFixedHeight(lines * QFontMetrics(m_message->font()).lineSpacing() + 2);
    m_send->setEnabled(AddMembers::canSend(m_state));
    // The picks can meet when meetingInvites() gives a value; the same answer sets the button and
    // its tooltip, so the two agree.
    const bool canMeet = AddMembers::meetingInvites(m_state.form().picks()).has_value();
    m_meeting->setEnabled(canMeet);
    m_meeting->setToolTip(canMeet ? QStringLiteral("Call a meeting of the picked agents, with ") + Mirel::name()
                                        + QStringLiteral(" in the chair")
                                  : QStringLiteral("Pick agents to call a meeting"));
    m_updating = false;
}

// Reads the list back from the layout, in the order shown: contact ids, "#" and the name for a
// mission, "#people" for the heading of the rest, and the sentence itself when nothing matched.
// The stretch has no widget and is passed over.
QStringList TeamAddMembers::shownRows() const
{
    QStringList out;
    for (int i = 0; i < m_rows->count(); ++i) {
        QWidget* w = m_rows->itemAt(i)->widget();
        if (!w) continue;
        if (w == m_peopleHeading) out << QStringLiteral("#people");
        else if (w == m_noMatch) out << m_noMatch->text();
        else out << w->objectName();
    }
    return out;
}

// Looks for the plain row first and turns to the seat when that row is missing or hidden.
// Visibility is asked relative to m_list, so it also works while the window is not shown. An
// unknown id or the key of a heading gives null, while a seat row may be returned even if it is
// hidden now.
QAbstractButton* TeamAddMembers::row(const QString& id) const
{
    QWidget* w = m_kept.value(id);
    if (!w || !w->isVisibleTo(m_list)) w = m_kept.value(id + QStringLiteral("|seat"));
    return qobject_cast<QAbstractButton*>(w);
}

void TeamAddMembers::send() { AddMembers::send(m_store, m_state); }

// Reads the people anew each time the pane appears and then starts the key monitor. The form holds
// the monitor's pointer, and a pointer already there means no second one is installed, which would
// handle every key twice.
void TeamAddMembers::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    readPeople();
    if (m_state.form().chipKeys()) return;
    auto* monitor = new ChipKeys(m_state, this);
    // Installed on the application and not on the pane, so keys are seen wherever the focus is,
    // even when no widget of the pane has it.
    qApp->installEventFilter(monitor);
    m_state.form().setChipKeys(monitor);
}

// Takes the monitor away so that chips do not react to keys typed elsewhere, and clears the focus
// mark of the "To:" field, which is out of sight now.
void TeamAddMembers::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    removeMonitor();
    m_state.form().setToFocused(false);
}

// Can be called twice, as happens when the pane is hidden and then destroyed: the second call
// finds no pointer and returns. The form's pointer is cleared before the delete, so it never
// points to a deleted monitor.
void TeamAddMembers::removeMonitor()
{
    QObject* monitor = m_state.form().chipKeys();
    if (!monitor) return;
    qApp->removeEventFilter(monitor);
    m_state.form().setChipKeys(nullptr);
    delete monitor;
}

bool TeamAddMembers::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_message && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Return or Enter sends, also with Control held; with Shift or Alt the key goes on to the
        // editor. Returning true keeps the sent key from adding a new line to the message.
        if (enter && !(key->modifiers() & (Qt::ShiftModifier | Qt::AltModifier))) {
            send();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
