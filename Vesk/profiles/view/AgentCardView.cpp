/*
 * Builds a contact's card from top to bottom in one pass and keeps no pointers to its parts. All
 * content comes from the copied card model: parts with nothing to show are left out, so the
 * column's spacing leaves no gap for them. Clicks go back through copies of that model or through
 * the callback handed to its tiles. Since nothing here updates a finished card's contents, a
 * change in the data needs a new view.
 */
#include "profiles/view/AgentCardView.h"

#include "agents/MissionState.h"
#include "app/Palette.h"
#include "profiles/view/ActionTile.h"
#include "profiles/view/FactsBox.h"
#include "profiles/view/NameSpeaker.h"
#include "profiles/view/ProfileRow.h"
#include "profiles/view/StatusSheet.h"
#include "profiles/view/Tints.h"
#include "teamchat/TeamChatState.h"
#include "teamchat/thread/ThreadParts.h"
#include "teamchat/view/TeamAvatarView.h"
#include "ui/PaletteFollow.h"
#include "ui/Panel.h"
#include "ui/Symbol.h"
#include "ui/ToneColor.h"
#include "ui/WrapLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Makes a secondary line under the name. Plain text keeps characters such as "<" in a say-as or
// role from being read as markup.
QLabel* centred(const QString& text, QWidget* parent)
{
    auto* label = new WrapLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignHCenter);
    label->setFont(Tints::sized(label->font(), 13));
    ToneColor::follow(label, ToneColor::secondary());
    return label;
}

// The missions box: its heading and one row per mission, on the card fill.
class MissionsBox final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        Panel::paint(p, QRectF(rect()), 12, Palette::fill(Palette::tone(palette())));
    }
};

// The small chevron at a mission row's end, in the tertiary colour.
class Chevron final : public QWidget {
public:
    // The fixed size keeps a row's layout from stretching the symbol, which is painted over the
    // whole widget.
    explicit Chevron(QWidget* parent) : QWidget(parent), m_symbol(QStringLiteral("chevron.right")) { setFixedSize(10, 12); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The colour is worked out at each paint, so a palette change shows at the next repaint
        // without a connection.
        m_symbol.paint(&p, QRectF(rect()), Tints::faded(Palette::secondary(Palette::tone(palette())), 0.6));
    }

private:
    Symbol m_symbol;
};

}  // namespace

// The body reads the member copy rather than the parameter, so the view does not depend on the
// caller's card staying alive.
AgentCardView::AgentCardView(const AgentCard& card, QWidget* parent) : QWidget(parent), m_card(card)
{
    const TeamContact& contact = m_card.contact();
    const std::optional<Person>& person = m_card.person();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    // The alignment keeps the avatar at its own size in the middle; without it the layout would
    // give it the column's whole width.
    column->addWidget(new TeamAvatarView(contact.avatar, 84, false, this), 0, Qt::AlignHCenter);

    auto* names = new QVBoxLayout;
    names->setSpacing(3);
    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(6);
    auto* name = new WrapLabel(contact.name, this);
    name->setTextFormat(Qt::PlainText);
    name->setAlignment(Qt::AlignHCenter);
    name->setFont(Tints::sized(font(), 20, QFont::DemiBold));
    // Equal stretches at both ends centre the name and its speaker as a pair, so the name itself
    // sits a little left of the middle.
    nameRow->addStretch(1);
    nameRow->addWidget(name);
    // A voice is passed only for a contact that is not the assistant and has a person; in the
    // other cases the speaker button is still added, but with no voice.
    const std::optional<QString> voice = !m_card.isAssistant() && person ? person->voice : std::nullopt;
    nameRow->addWidget(new NameSpeaker(contact.name, voice, this), 0, Qt::AlignVCenter);
    nameRow->addStretch(1);
    names->addLayout(nameRow);
    if (person && person->sayAs) names->addWidget(centred(*person->sayAs, this));
    names->addWidget(centred(m_card.role(m_card.missionAgent()), this));
    // The label and its clear button exist only while there is an away state. Clearing calls the
    // model and leaves this line in place, so it goes when the card is made anew.
    if (const std::optional<MissionState::Away> away = m_card.away()) {
        auto* line = new QHBoxLayout;
        line->setSpacing(6);
        line->addStretch(1);
        auto* label = new QLabel(MissionState::vacationLabel(*away), this);
        label->setFont(Tints::sized(font(), 13));
        ToneColor::follow(label, ToneColor::secondary());
        line->addWidget(label);
        auto* clear = new QToolButton(this);
        clear->setAutoRaise(true);
        clear->setToolTip(QStringLiteral("Clear status"));
        clear->setAccessibleName(QStringLiteral("Clear status"));
        PaletteFollow::icon(clear, QStringLiteral("xmark.circle.fill"), 14);
        // The closure holds its own copy of the card, and the connection ends with this view.
        connect(clear, &QToolButton::clicked, this, [card = m_card] { card.clearStatus(); });
        line->addWidget(clear);
        line->addStretch(1);
        names->addLayout(line);
    }
    column->addLayout(names);

    AgentStore& store = m_card.store();
    // The window is looked up when the callback runs, not now: during construction the view may
    // not yet sit in its final window. The store is held by reference and so must outlive the
    // tiles.
    const QList<ProfileTile> tiles = m_card.tiles([this, &store](const Person& p) { StatusSheet::open(p, store, window()); });
    if (!tiles.isEmpty()) column->addWidget(ActionTile::row(tiles, this));

    QList<FactsBox::Fact> facts;
    // Every fact is passed with copying off, so this card's box has no copy buttons, though the
    // values can still be selected with the mouse.
    for (const AgentCard::Row& row : m_card.rows(m_card.missionAgent())) facts.append({row.value, row.label, false});
    if (!facts.isEmpty()) column->addWidget(new FactsBox(facts, this));

    const QList<AgentCard::MissionRow> missions = m_card.missions();
    if (!missions.isEmpty()) {
        auto* box = new MissionsBox(this);
        auto* list = new QVBoxLayout(box);
        // No side margins, so the mission rows reach the box's edges and the whole width can be
        // clicked; the heading brings its own inset of 14 instead.
        list->setContentsMargins(0, 0, 0, 6);
        list->setSpacing(0);
        auto* heading = new QLabel(QStringLiteral("Missions"), box);
        heading->setFont(Tints::sized(font(), 13, QFont::Medium));
        heading->setContentsMargins(14, 10, 14, 4);
        ToneColor::follow(heading, ToneColor::secondary());
        list->addWidget(heading);
        for (const AgentCard::MissionRow& m : missions) {
            auto* row = new ProfileRow(new TeamAvatarView(ThreadParts::avatar(m.agent), 36), m.agent.title(), m.role,
                                       new Chevron(nullptr), {}, box);
            row->setToolTip(QStringLiteral("Open ") + m.agent.title());
            row->setCursor(Qt::PointingHandCursor);
            // The agent's name is captured by value because the loop variable refers into a list
            // that ends with the constructor.
            connect(row, &QAbstractButton::clicked, row, [card = m_card, name = m.agent.name] { card.openMission(name); });
            list->addWidget(row);
        }
        column->addWidget(box);
    }
}
