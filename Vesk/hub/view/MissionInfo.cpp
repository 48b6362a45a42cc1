/*
 * Builds the panel's widgets once, then keeps their contents in step with the store. The
 * constructor lays out the header, an empty grid of facts, the memory section and the buttons,
 * ties four store signals to refresh() and calls it for the first fill. Each refresh() takes a new
 * copy of the agent by name, and the title, tags, icon, facts and memory all follow from that
 * copy. The grid itself is the record of what is shown: shownRows() reads it back, and refresh()
 * uses its count to decide whether to rebuild.
 */
#include "hub/view/MissionInfo.h"

#include "agents/AgentStore.h"
#include "agents/Operations.h"
#include "app/Features.h"
#include "app/Navigation.h"
#include "app/Palette.h"
#include "hub/MissionFacts.h"
#include "hub/view/MissionTags.h"
#include "ui/Divider.h"
#include "ui/IconTile.h"
#include "ui/SecondaryLabel.h"
#include "ui/Symbols.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

}  // namespace

MissionInfo::MissionInfo(const Agent& agent, AgentStore& store, std::function<void()> edit, QWidget* parent)
    : QWidget(parent), m_agent(agent), m_store(store)
{
    setObjectName(QStringLiteral("missionInfo"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(14, 14, 14, 14);
    v->setSpacing(10);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    m_tile = new IconTile(agent.icon, Palette::colorOfKind(agent.mission ? agent.mission->kind : std::nullopt), 30);
    header->addWidget(m_tile, 0, Qt::AlignVCenter);
    auto* names = new QVBoxLayout;
    names->setSpacing(3);
    m_title = new QLabel;
    m_title->setObjectName(QStringLiteral("title"));
    QFont tf = m_title->font();
    tf.setPixelSize(13);
    tf.setBold(true);
    m_title->setFont(tf);
    names->addWidget(m_title);
    m_tags = new MissionTags(agent.mission);
    names->addWidget(m_tags, 0, Qt::AlignLeft);
    header->addLayout(names, 1);
    v->addLayout(header);

    auto* facts = new QWidget;
    m_grid = new QGridLayout(facts);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(12);
    m_grid->setVerticalSpacing(6);
    // The value column takes the spare width, so long values wrap there and the labels keep their
    // natural width.
    m_grid->setColumnStretch(1, 1);
    v->addWidget(facts);

    m_memory = new QWidget;
    m_memory->setObjectName(QStringLiteral("memory"));
    auto* mv = new QVBoxLayout(m_memory);
    mv->setContentsMargins(0, 0, 0, 0);
    mv->setSpacing(6);
    mv->addWidget(Divider::line());
    auto* label = new SecondaryLabel(QStringLiteral("Memory"), nullptr, 0.85);
    QFont lf = label->font();
    lf.setWeight(QFont::DemiBold);
    label->setFont(lf);
    mv->addWidget(label);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setMaximumHeight(140);
    scroll->setAccessibleName(QStringLiteral("Memory"));  // the keyboard scrolls the text through it
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_memoryText = new QLabel;
    m_memoryText->setWordWrap(true);
    // Plain text, so anything in the memory that looks like markup is shown as written.
    m_memoryText->setTextFormat(Qt::PlainText);
    m_memoryText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_memoryText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont mf = m_memoryText->font();
    mf.setPixelSize(11);
    m_memoryText->setFont(mf);
    scroll->setWidget(m_memoryText);
    mv->addWidget(scroll);
    v->addWidget(m_memory);

    v->addWidget(Divider::line());
    auto* buttons = new QHBoxLayout;
    const QColor ink = palette().color(QPalette::ButtonText);
    // Asked once, here: with the feature off, no button is made and checklistButton() returns
    // null.
    if (Features::on(Feature::board)) {
        m_checklist = new QPushButton(Symbols::icon(QStringLiteral("checklist"), ink, 14), QStringLiteral("Checklist"));
        m_checklist->setObjectName(QStringLiteral("checklist"));
        m_checklist->setAutoDefault(false);
        // Reads m_agent at the click, so the name and title are those of the last refresh.
        connect(m_checklist, &QPushButton::clicked, this, [this] { Navigation::shared().openMissionChecklist(m_agent.name, title()); });
        buttons->addWidget(m_checklist);
    }
    // An empty function means no edit button, and editButton() then returns null.
    if (edit) {
        m_edit = new QPushButton(Symbols::icon(QStringLiteral("pencil"), ink, 14), QStringLiteral("Edit mission"));
        m_edit->setObjectName(QStringLiteral("edit"));
        m_edit->setAutoDefault(false);
        connect(m_edit, &QPushButton::clicked, this, [edit] { edit(); });
        buttons->addWidget(m_edit);
    }
    buttons->addStretch(1);
    v->addLayout(buttons);

    setFixedWidth(380);
    connect(&store, &AgentStore::runsChanged, this, &MissionInfo::refresh);
    connect(&store, &AgentStore::agentsChanged, this, &MissionInfo::refresh);
    connect(&store, &AgentStore::allMissionsChanged, this, &MissionInfo::refresh);
    connect(&store, &AgentStore::teamsChanged, this, &MissionInfo::refresh);  // the team's objective
    // Last, because it writes to the labels, grid and memory section made above.
    refresh();
}

QSize MissionInfo::sizeHint() const
{
    // The panel is 380 wide; its wrapped values decide its height.
    const int high = layout()->hasHeightForWidth() ? layout()->heightForWidth(380) : layout()->sizeHint().height();
    // Taken with the margins included: 380 less 14 on either side leaves 352 for the contents to
    // wrap in.
    return QSize(380, high);
}

QString MissionInfo::title() const
{
    return MissionFacts::title(m_agent);
}

QList<QPair<QString, QString>> MissionInfo::shownRows() const
{
    QList<QPair<QString, QString>> out;
    // A grid keeps its row count after its items are taken out, so rows left empty are skipped
    // rather than counted.
    for (int r = 0; r < m_grid->rowCount(); ++r) {
        auto* label = m_grid->itemAtPosition(r, 0) ? qobject_cast<QLabel*>(m_grid->itemAtPosition(r, 0)->widget()) : nullptr;
        auto* value = m_grid->itemAtPosition(r, 1) ? qobject_cast<QLabel*>(m_grid->itemAtPosition(r, 1)->widget()) : nullptr;
        if (label && value) out << qMakePair(label->text(), value->text());
    }
    return out;
}

void MissionInfo::refresh()
{
    // If the store no longer finds the name, the last copy stays and the panel goes on showing it.
    if (const std::optional<Agent> fresh = m_store.views().agentNamed(m_agent.name)) m_agent = *fresh;
    m_title->setText(title());
    m_tags->setMission(m_agent.mission);
    m_tile->setSymbol(m_agent.icon);
    m_tile->setColor(Palette::colorOfKind(m_agent.mission ? m_agent.mission->kind : std::nullopt));

    const QList<MissionFacts::Row> rows = MissionFacts::rows(m_agent, m_store);
    // Widgets are rebuilt only when the number of facts changes. Going from five rows to six
    // deletes all five pairs and makes six; six to six keeps the labels and goes straight to the
    // texts below.
    if (rows.size() != shownRows().size()) {
        while (QLayoutItem* item = m_grid->takeAt(0)) {
            // An item taken from the layout belongs to the caller, and deleting it does not delete
            // its widget, so both go here.
            delete item->widget();
            delete item;
        }
        for (int r = 0; r < rows.size(); ++r) {
            auto* label = new SecondaryLabel;
            auto* value = new QLabel;
            value->setWordWrap(true);
            value->setTextFormat(Qt::PlainText);
            value->setTextInteractionFlags(Qt::TextSelectableByMouse);
            m_grid->addWidget(label, r, 0, Qt::AlignLeft | Qt::AlignTop);
            m_grid->addWidget(value, r, 1);
        }
    }
    for (int r = 0; r < rows.size(); ++r) {
        // Used without a null check: the counts matched or the grid was just rebuilt, so rows from
        // 0 up each hold two labels.
        auto* label = qobject_cast<QLabel*>(m_grid->itemAtPosition(r, 0)->widget());
        auto* value = qobject_cast<QLabel*>(m_grid->itemAtPosition(r, 1)->widget());
        // Unchanged text is left alone, as setting it again would drop the reader's selection and
        // lay the label out anew.
        if (label->text() != rows.at(r).label) label->setText(rows.at(r).label);
        if (value->text() != rows.at(r).value) value->setText(rows.at(r).value);
    }

    const QString memory = Operations::memory(m_agent).value_or(QString());
    // No memory and an empty one are treated alike: the whole section goes, with its divider and
    // heading.
    m_memory->setVisible(!memory.isEmpty());
    if (m_memoryText->text() != memory) m_memoryText->setText(memory);
}
