/*
 * Builds the form for a new group and keeps it in step with the team chat state. The constructor
 * makes the fixed widgets once, sends agenda edits to the state's form, and connects the form's
 * and the store's change signals to refresh(). Data comes back through refresh(), which reads
 * state and store with the NameGroup functions and sets the texts, the problem line and the member
 * rows. Create, or Return in the agenda, hands the same store and state to NameGroup::create().
 * Member rows paint themselves and are replaced, not edited, when their content changes.
 */
#include "profiles/view/TeamNameGroup.h"

#include "agents/AgentStore.h"
#include "app/Palette.h"
#include "profiles/NameGroup.h"
#include "profiles/view/PillStyle.h"
#include "profiles/view/ProblemLine.h"
#include "profiles/view/Tints.h"
#include "teamchat/TeamChatState.h"
#include "teamchat/view/TeamAvatarView.h"
#include "ui/Backdrop.h"
#include "ui/PanelCard.h"
#include "ui/Symbols.h"
#include "ui/ToneColor.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

using Tints::sized;

// A card: the fill colour in a rounded rectangle of radius 12.
QWidget* card(QWidget* parent)
{
    // The fill is passed as a function of the palette, so no colour is fixed here when the card is
    // built.
    return new PanelCard(12, [](const QPalette& p) { return Palette::fill(Palette::tone(p)); }, parent);
}

// One member: avatar, title over detail.
class MemberRow final : public QWidget {
public:
    MemberRow(const NameGroup::Row& row, QWidget* parent) : QWidget(parent), m_row(row)
    {
        // 36 for the avatar plus 5 above and 5 below, 46 in all. The offsets in paintEvent() count
        // on this height.
        setFixedHeight(36 + 10);
    }
    const NameGroup::Row& row() const { return m_row; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const Palette::Tone tone = Palette::tone(palette());
        TeamAvatarView::paint(&p, QRectF(14, 5, 36, 36), m_row.avatar, false, tone);
        const qreal left = 14 + 36 + 11;
        const QFont title = sized(font(), 14, QFont::Medium);
        const QFont detail = sized(font(), 11);
        const qreal th = QFontMetricsF(title).height();
        const qreal dh = QFontMetricsF(detail).height();
        // Title and detail are centred as one block beside the avatar, 1 pixel apart. With a title
        // 17 high and a detail 13 high, top is 5 + (36 - 17 - 1 - 13) / 2 = 7.5. With an empty
        // detail it is 5 + (36 - 17 - 1) / 2 = 14, so a lone title moves to the middle.
        const qreal top = 5 + (36 - th - 1 - (m_row.detail.isEmpty() ? 0 : dh)) / 2;
        p.setFont(title);
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(QRectF(left, top, width() - left - 14, th), Qt::AlignLeft | Qt::AlignVCenter, m_row.title);
        p.setFont(detail);
        p.setPen(Palette::secondary(tone));
        p.drawText(QRectF(left, top + th + 1, width() - left - 14, dh), Qt::AlignLeft | Qt::AlignVCenter, m_row.detail);
    }

private:
    // A copy, since the list that refresh() builds rows from ends with that call. The next
    // refresh() compares against it, so it must stay equal to what is painted.
    NameGroup::Row m_row;
};

QLabel* secondaryText(const QString& text, int pixels, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(sized(label->font(), pixels));
    label->setWordWrap(true);
    // Without this a label guesses the format, and text that looks like rich text would be
    // rendered instead of shown as written.
    label->setTextFormat(Qt::PlainText);
    ToneColor::follow(label, ToneColor::secondary());
    return label;
}

}  // namespace

TeamNameGroup::TeamNameGroup(AgentStore& store, TeamChatState& state, QWidget* parent)
    : QWidget(parent), m_store(store), m_state(state)
{
    auto* back = new Backdrop(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(back);
    auto* centre = new QHBoxLayout(back);
    centre->setContentsMargins(0, 0, 0, 0);
    auto* pane = new QWidget(back);
    pane->setMaximumWidth(maxWidth);
    // At most 640 wide, centred: the sides take only what the pane cannot.
    centre->addStretch(1);
    // The large stretch gives the pane nearly all the width until its maximum stops it. In a
    // window 1000 wide it ends at 640, and the two sides share the other 360, 180 each.
    centre->addWidget(pane, 1000);
    centre->addStretch(1);
    pane->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* column = new QVBoxLayout(pane);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The header: back, the centred title, Create.
    auto* header = new QWidget(pane);
    header->setFixedHeight(52);
    auto* bar = new QGridLayout(header);
    bar->setContentsMargins(16, 0, 16, 0);
    // The middle column takes the slack, which pushes the two buttons to the ends. The title spans
    // all three columns, so buttons of unequal width do not shift it off centre.
    bar->setColumnStretch(1, 1);
    m_back = ::backButton([this] { m_state.setPane(TeamChatState::Pane::addMembers); }, header);
    m_create = new PillButton(QStringLiteral("Create"), true, header);
    connect(m_create, &QAbstractButton::clicked, this, [this] { NameGroup::create(m_store, m_state); });
    auto* title = new QLabel(QStringLiteral("New Group"), header);
    title->setFont(sized(title->font(), 13, QFont::DemiBold));
    title->setAlignment(Qt::AlignCenter);
    // The title is centred across the whole bar, under the buttons.
    bar->addWidget(title, 0, 0, 1, 3, Qt::AlignCenter);
    bar->addWidget(m_back, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
    bar->addWidget(m_create, 0, 2, Qt::AlignRight | Qt::AlignVCenter);
    column->addWidget(header);

    auto* scroll = new QScrollArea(pane);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);  // its controls take the keyboard, not a filler around them
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget(scroll);
    content->setAttribute(Qt::WA_TranslucentBackground);
    auto* body = new QVBoxLayout(content);
    body->setContentsMargins(16, 0, 16, 16);
    body->setSpacing(14);
    scroll->setWidget(content);
    // This has to follow setWidget(), which turns the fill on itself; set any earlier, it would be
    // undone.
    content->setAutoFillBackground(false);  // the pane's background shows through
    column->addWidget(scroll, 1);

    // The agenda card.
    auto* agendaCard = card(content);
    auto* agendaRow = new QHBoxLayout(agendaCard);
    agendaRow->setContentsMargins(14, 14, 14, 14);
    agendaRow->setSpacing(14);
    auto* symbol = new TeamAvatarView(TeamAvatar::symbol(QStringLiteral("person.3.fill"), Palette::lead()), 64, false,
                                      agendaCard);
    agendaRow->addWidget(symbol, 0, Qt::AlignVCenter);
    auto* agendaColumn = new QVBoxLayout();
    agendaColumn->setSpacing(4);
    m_agenda = new QLineEdit(agendaCard);
    m_agenda->setFrame(false);
    m_agenda->setAccessibleName(QStringLiteral("What's this group about?"));
    m_agenda->setFont(sized(m_agenda->font(), 20));
    m_agenda->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    // textEdited comes from the user's editing and not from setText(), so refresh() can fill the
    // field without the text being written back to the form.
    connect(m_agenda, &QLineEdit::textEdited, this, [this](const QString& text) { m_state.form().setGroupTopic(text); });
    connect(m_agenda, &QLineEdit::returnPressed, this, [this] { NameGroup::create(m_store, m_state); });
    m_caption = secondaryText(QString(), 11, agendaCard);
    agendaColumn->addWidget(m_agenda);
    agendaColumn->addWidget(m_caption);
    agendaRow->addLayout(agendaColumn, 1);
    body->addWidget(agendaCard);

    // The problem line.
    m_error = new ProblemLine(content);
    body->addWidget(m_error);

    // The members card.
    m_membersCard = card(content);
    m_members = new QVBoxLayout(m_membersCard);
    m_members->setContentsMargins(0, 0, 0, 6);
    m_members->setSpacing(0);
    m_heading = new QLabel(m_membersCard);
    m_heading->setFont(sized(m_heading->font(), 11, QFont::DemiBold));
    m_heading->setContentsMargins(14, 10, 14, 4);
    ToneColor::follow(m_heading, ToneColor::secondary());
    // The heading goes in first and stays item 0 of this layout. refresh() and shownRows() start
    // at 1 because of that, so nothing may be inserted before it.
    m_members->addWidget(m_heading);
    body->addWidget(m_membersCard);

    auto* note = secondaryText(NameGroup::note(), 11, content);
    note->setContentsMargins(4, 0, 4, 0);
    body->addWidget(note);
    // Takes the spare height when the content is shorter than the view, so the cards stay at the
    // top at their own height.
    body->addStretch(1);

    connect(&state.form(), &NewChatForm::changed, this, &TeamNameGroup::refresh);
    connect(&store, &AgentStore::agentsChanged, this, &TeamNameGroup::refresh);
    connect(&store, &AgentStore::allMissionsChanged, this, &TeamNameGroup::refresh);
    // Runs last because it uses the widgets made above. It gives the pane its first texts and rows
    // without waiting for a signal.
    refresh();
}

void TeamNameGroup::refresh()
{
    m_updating = true;
    m_create->setText(NameGroup::createLabel(m_state));
    m_create->setEnabled(NameGroup::canCreate(m_state));
    // The label can change the button's width, so the header's layout is told to ask for its size
    // again.
    m_create->updateGeometry();
    // setText() moves the cursor to the end and drops the selection and undo history. Setting only
    // a differing text keeps these intact while the user types in the middle of the line.
    if (m_agenda->text() != m_state.form().groupTopic()) m_agenda->setText(m_state.form().groupTopic());
    m_agenda->setPlaceholderText(NameGroup::placeholder(m_state.form().picks(), m_store));
    m_caption->setText(NameGroup::caption());
    const std::optional<QString> error = m_state.form().groupError();
    m_error->setProblem(error);
    m_heading->setText(NameGroup::heading(m_state.form().picks()));

    QList<NameGroup::Row> rows{NameGroup::chair()};
    rows << NameGroup::members(m_state.form().picks(), m_store);
    // Rows change only when what they show changes.
    QList<MemberRow*> shown;
    // MemberRow has no Q_OBJECT, so dynamic_cast is what recognises it. The cast also gives null
    // for a layout item without a widget, and such items are passed over.
    for (int i = 1; i < m_members->count(); ++i)
        if (auto* row = dynamic_cast<MemberRow*>(m_members->itemAt(i)->widget())) shown << row;
    // The sizes are compared first, which keeps shown.at(i) in range below. Rows are then matched
    // by position, so a new order also counts as a change. With the chair and two members shown, a
    // third pick makes 3 against 4: the three old rows go and four new ones are built.
    bool same = shown.size() == rows.size();
    for (qsizetype i = 0; same && i < rows.size(); ++i) same = shown.at(i)->row() == rows.at(i);
    if (!same) {
        for (MemberRow* row : shown) {
            // Leaving the layout does not hide a widget: it would remain a child of the card,
            // still drawn, until deleted. Hence the delete follows at once.
            m_members->removeWidget(row);
            delete row;
        }
        for (const NameGroup::Row& row : rows) m_members->addWidget(new MemberRow(row, m_membersCard));
    }
    m_updating = false;
}

// Reads the row widgets in the layout rather than the form, so it tells what is on screen. The
// separator stays even when the detail is empty: "Ada" with no detail gives "Ada | ".
QStringList TeamNameGroup::shownRows() const
{
    QStringList out;
    for (int i = 1; i < m_members->count(); ++i)
        if (auto* row = dynamic_cast<MemberRow*>(m_members->itemAt(i)->widget()))
            out << row->row().title + QStringLiteral(" | ") + row->row().detail;
    return out;
}
