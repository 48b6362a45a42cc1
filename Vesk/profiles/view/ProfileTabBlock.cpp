/*
 * Builds the tab bar of a chat's profile and the list of its visible tab, once, in the
 * constructor. The state's tab is matched against the names this chat has, and just that one list
 * is made. A click on a tab only writes its name into the state; the tab is part of the key by
 * which ProfilePane decides to make a new block. ProfileLists supplies the data for the rows,
 * which become ProfileRow buttons that act on the state or open a link.
 */
#include "profiles/view/ProfileTabBlock.h"

#include "app/Palette.h"
#include "platform/Workspace.h"
#include "profiles/ProfileLists.h"
#include "profiles/TeamProfile.h"
#include "profiles/view/OrgChart.h"
#include "profiles/view/ProfileRow.h"
#include "profiles/view/Tints.h"
#include "teamchat/TeamChatState.h"
#include "teamchat/view/TeamAvatarView.h"
#include "ui/Divider.h"
#include "ui/Panel.h"
#include "ui/Symbol.h"
#include "ui/ToneColor.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// A tab's name over its underline, both in the accent while it is the visible tab.
class TabButton final : public QAbstractButton {
public:
    // Whether the tab is current is fixed here for the button's lifetime, as a switch of tabs is
    // shown by new buttons.
    TabButton(const QString& name, bool current, QWidget* parent) : QAbstractButton(parent), m_current(current)
    {
        setText(name);
        setAccessibleName(name);
        setCheckable(false);
        setCursor(Qt::PointingHandCursor);
        setFont(Tints::sized(font(), 13, QFont::Medium));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    bool current() const { return m_current; }
    QSize sizeHint() const override
    {
        const QFontMetrics m(font());
        return {m.horizontalAdvance(text()) + 2, m.height() + 6 + 3};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor accent = palette().color(QPalette::Highlight);
        const QFontMetrics m(font());
        p.setPen(m_current ? accent : Palette::secondary(Palette::tone(palette())));
        p.drawText(QRect(0, 0, width(), m.height()), Qt::AlignCenter, text());
        if (!m_current) return;
        QPainterPath capsule;
        const QRectF bar(0, height() - 2.5, width(), 2.5);
        // The radius is half the bar's height, which rounds its ends fully.
        capsule.addRoundedRect(bar, 1.25, 1.25);
        p.fillPath(capsule, accent);
    }

private:
    bool m_current;
};

// The link's first letter on a tile in the accent's gradient.
class LetterTile final : public QWidget {
public:
    LetterTile(const QString& letter, QWidget* parent) : QWidget(parent), m_letter(letter)
    {
        setFixedSize(34, 34);
        setFont(Tints::sized(font(), 15, QFont::DemiBold));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 8, 8);
        p.fillPath(path, Palette::gradient(palette().color(QPalette::Highlight), QRectF(rect())));
        p.setPen(Qt::white);
        p.drawText(rect(), Qt::AlignCenter, m_letter);
    }

private:
    QString m_letter;
};

// A symbol 20 points wide in the accent colour.
class SymbolMark final : public QWidget {
public:
    SymbolMark(const QString& name, QWidget* parent) : QWidget(parent), m_symbol(name) { setFixedSize(20, 18); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The 16-point box is centred in 20 by 18, leaving 2 at each side and 1 above and below.
        m_symbol.paint(&p, QRectF(2, 1, 16, 16), palette().color(QPalette::Highlight));
    }

private:
    Symbol m_symbol;
};

// A column of rows, edge to edge, in a widget of its own.
QVBoxLayout* rowColumn(QWidget* list)
{
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return column;
}

// Reports and links: a 13-pixel title at the top of a wider row.
ProfileRow::Look topRowLook()
{
    ProfileRow::Look look;
    look.titleSize = 13;
    look.alignTop = true;
    look.spacing = 10;
    return look;
}

}  // namespace

// The click handlers hold state by reference, so it has to outlive the block.
ProfileTabBlock::ProfileTabBlock(const ChatID& chat, const TeamWho& who, const QList<TeamLine>& lines,
                                 AgentStore& store, TeamChatState& state, People& people, QWidget* parent)
    : QWidget(parent)
{
    m_names = TeamProfile::tabNames(chat, who);
    // May be empty; then no tab is marked as current and no list is made.
    m_visible = ProfileLists::visibleTab(m_names, state.profileTab());

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(14, 10, 14, 0);
    bar->setSpacing(18);
    for (const QString& name : m_names) {
        auto* tab = new TabButton(name, name == m_visible, this);
        // The name is copied, since the loop's reference does not last until a click.
        connect(tab, &QAbstractButton::clicked, this, [&state, name] { state.setProfileTab(name); });
        bar->addWidget(tab);
    }
    bar->addStretch(1);
    column->addLayout(bar);
    column->addWidget(Divider::rule(0.12, this));

    auto* content = new QVBoxLayout;
    content->setContentsMargins(0, 6, 0, 6);
    content->setSpacing(0);
    QWidget* list = nullptr;
    // These strings have to match the names from tabNames letter for letter. A visible tab with
    // any other name would have its button but nothing below the rule.
    if (m_visible == QLatin1String("Members")) list = members(chat, who, store, state, people);
    else if (m_visible == QLatin1String("Reports")) list = reports(lines, state);
    else if (m_visible == QLatin1String("Links")) list = links(lines);
    else if (m_visible == QLatin1String("People")) list = this->people(who, state, people);
    // Null for an unmatched name, and also for People when there is no chart to draw.
    if (list) content->addWidget(list);
    column->addLayout(content);
}

QWidget* ProfileTabBlock::empty(const QString& text)
{
    auto* label = new QLabel(text, this);
    // The 14 at the sides lines the text up with the margins of a ProfileRow.
    label->setContentsMargins(14, 14, 14, 14);
    label->setFont(Tints::sized(font(), 13));
    ToneColor::follow(label, ToneColor::secondary());
    return label;
}

// Makes one row per member. Unlike reports and links, it has no message for an empty result and
// returns a list without rows.
QWidget* ProfileTabBlock::members(const ChatID& chat, const TeamWho& who, AgentStore& store, TeamChatState& state,
                                  People& people)
{
    auto* list = new QWidget(this);
    QVBoxLayout* column = rowColumn(list);
    for (const ProfileLists::MemberRow& m : ProfileLists::members(chat, who, store, people)) {
        QWidget* badge = m.badge ? ProfileRow::badge(*m.badge, nullptr) : nullptr;
        // The avatar and the badge start without a parent; the row adopts both in its constructor.
        // A null badge leaves the trailing place out.
        auto* row = new ProfileRow(new TeamAvatarView(m.avatar, 36), m.name, m.detail, badge, {}, list);
        // The hand cursor marks rows with a card or an open target, but the click is connected for
        // the others too and tap sorts them out.
        if (m.card || m.open) row->setCursor(Qt::PointingHandCursor);
        // The row data is copied into the handler, because the list it comes from is gone once
        // this method returns. With the row as context, the connection ends with it.
        connect(row, &QAbstractButton::clicked, row, [&state, m] { ProfileLists::tap(m, state); });
        column->addWidget(row);
    }
    return list;
}

// Turns the thread's lines into rows, or into a message when there are none.
QWidget* ProfileTabBlock::reports(const QList<TeamLine>& lines, TeamChatState& state)
{
    const QList<ProfileLists::ReportRow> rows = ProfileLists::reports(lines);
    if (rows.isEmpty()) return empty(QStringLiteral("No reports yet."));
    auto* list = new QWidget(this);
    QVBoxLayout* column = rowColumn(list);
    ProfileRow::Look look = topRowLook();
    // More than one line makes ProfileRow choose its wrapping title, so a long preview is cut
    // after the second line instead of the first.
    look.titleLines = 2;
    for (const ProfileLists::ReportRow& r : rows) {
        // A report without a date passes an empty detail, for which ProfileRow makes no second
        // line.
        auto* row = new ProfileRow(new SymbolMark(r.symbol, nullptr), r.preview, r.date.value_or(QString()), nullptr,
                                   look, list);
        // The click returns to the thread as a whole; it does not carry which report was chosen.
        connect(row, &QAbstractButton::clicked, row, [&state] { state.setPane(TeamChatState::Pane::thread); });
        column->addWidget(row);
    }
    return list;
}

QWidget* ProfileTabBlock::links(const QList<TeamLine>& lines)
{
    const QList<ProfileLists::LinkRow> rows = ProfileLists::links(lines);
    if (rows.isEmpty()) return empty(QStringLiteral("No links yet."));
    auto* list = new QWidget(this);
    QVBoxLayout* column = rowColumn(list);
    ProfileRow::Look look = topRowLook();
    look.detailAccent = true;
    // A cut in the middle keeps both the start and the end of a long link readable, and the
    // tooltip holds it uncut.
    look.detailElide = Qt::ElideMiddle;
    for (const ProfileLists::LinkRow& l : rows) {
        // Without a time the trailing widget is null, and the title and link get the full width.
        QWidget* time = l.time ? ProfileRow::caption(*l.time, nullptr) : nullptr;
        auto* row = new ProfileRow(new LetterTile(l.letter, nullptr), l.title, l.full, time, look, list);
        row->setToolTip(l.full);
        // Copies the url alone, so the handler does not depend on the list of rows.
        connect(row, &QAbstractButton::clicked, row, [url = l.url] { Workspace::shared().openUrl(url); });
        column->addWidget(row);
    }
    return list;
}

QWidget* ProfileTabBlock::people(const TeamWho& who, TeamChatState& state, const People& people)
{
    // No chart means a null result, which the constructor answers by adding nothing under the
    // tabs.
    const std::optional<ProfileLists::Chart> chart = ProfileLists::orgChart(who, people);
    if (!chart) return nullptr;
    auto* box = new QWidget(this);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(10, 4, 10, 4);
    auto* org = new OrgChart(state, 22, box);
    org->setNodes(chart->chain, chart->team);
    layout->addWidget(org);
    return box;
}

// Paints the card behind the children. The tone is read from the palette at each paint, so the
// fill follows a palette change.
void ProfileTabBlock::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    Panel::paint(p, QRectF(rect()), 12, Palette::fill(Palette::tone(palette())));
}
