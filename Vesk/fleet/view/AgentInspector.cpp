/*
 * Builds the inspector card once, then keeps its labels and pickers in step with the store. A
 * picker's choice goes into the card's ModelPick, whose signal sets both pickers again from
 * InspectorFacts. refresh() ends the construction and follows three store signals, fetching the
 * agent again by name. commit() is reached from hiding, quitting and destruction, and can run
 * several times because saving clears the pending choices.
 */
#include "fleet/view/AgentInspector.h"

#include "agents/AgentStore.h"
#include "agents/EffortChoices.h"
#include "agents/ModelChoices.h"
#include "base/Time.h"
#include "fleet/InspectorFacts.h"
#include "fleet/ModelPick.h"
#include "fleet/view/PopUp.h"
#include "ui/Divider.h"
#include "ui/IconTile.h"
#include "ui/SecondaryLabel.h"
#include "ui/Symbols.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString orNone(const QString& text) { return text.isEmpty() ? QStringLiteral("none") : text; }

// Copies the effort rows into a list of PopUp options; the model rows are passed on as they come.
QList<PopUp::Option> effortOptions()
{
    QList<PopUp::Option> out;
    for (const EffortChoices::Row& row : EffortChoices::all()) out << row;
    return out;
}

}  // namespace

// The store is held by reference and must outlive the card, whose destructor still saves through
// it. The pick is a child object of the card and goes with it.
AgentInspector::AgentInspector(const Agent& agent, const std::optional<QString>& member, AgentStore& store,
                               std::function<void()> openMission, std::function<void()> edit, QWidget* parent)
    : QWidget(parent), m_agent(agent), m_member(member), m_store(store), m_pick(new ModelPick(this))
{
    setObjectName(QStringLiteral("agentInspector"));
    setFixedWidth(cardWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);

    // Heading.
    auto* heading = new QHBoxLayout;
    heading->setSpacing(8);
    m_icon = new IconTile(InspectorFacts::symbol(agent, member), InspectorFacts::color(agent, member), 30);
    m_icon->setObjectName(QStringLiteral("icon"));
    heading->addWidget(m_icon, 0, Qt::AlignVCenter);
    auto* names = new QVBoxLayout;
    names->setSpacing(1);
    m_title = new QLabel;
    m_title->setObjectName(QStringLiteral("title"));
    QFont headline = m_title->font();
    headline.setBold(true);
    headline.setPointSizeF(headline.pointSizeF() * 1.1);
    m_title->setFont(headline);
    m_subtitle = new SecondaryLabel({}, nullptr, 0.85);
    m_subtitle->setObjectName(QStringLiteral("subtitle"));
    m_subtitle->setWordWrap(false);
    names->addWidget(m_title);
    names->addWidget(m_subtitle);
    heading->addLayout(names, 1);
    // The icon and labels were made without a parent; joining the card's own layout makes the card
    // their parent, and so their owner.
    column->addLayout(heading);

    // The rows. The two pickers sit in a grid of their own, closer together.
    const QStringList labels{QStringLiteral("Role"), QStringLiteral("Reads"), QStringLiteral("Tools"),
                             QStringLiteral("Model"), QStringLiteral("Effort"), QStringLiteral("History")};
    // The widest label sets the first column of all three grids, so the values line up from one
    // grid to the next.
    int labelWidth = 0;
    {
        const QFontMetrics metrics(font());
        for (const QString& l : labels) labelWidth = std::max(labelWidth, metrics.horizontalAdvance(l));
    }
    auto grid = [labelWidth](int vertical) {
        auto* g = new QGridLayout;
        g->setHorizontalSpacing(12);
        g->setVerticalSpacing(vertical);
        g->setColumnMinimumWidth(0, labelWidth);
        g->setColumnStretch(1, 1);
        return g;
    };
    auto label = [](const QString& text) {
        auto* l = new SecondaryLabel(text);
        l->setWordWrap(false);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return l;
    };
    // Adds a named row and records its value label in m_values. refresh() finds the label by that
    // exact name, so a row renamed here must be renamed there too, or its text is no longer
    // updated.
    auto valueRow = [&](QGridLayout* g, int row, const QString& name) {
        g->addWidget(label(name), row, 0, Qt::AlignLeft | Qt::AlignTop);
        auto* v = new QLabel;
        v->setObjectName(name.toLower());
        v->setWordWrap(true);
        v->setTextInteractionFlags(Qt::TextSelectableByMouse);
        v->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        g->addWidget(v, row, 1);
        m_values << std::pair{name, v};
    };
    QGridLayout* top = grid(6);
    valueRow(top, 0, labels[0]);
    valueRow(top, 1, labels[1]);
    valueRow(top, 2, labels[2]);
    column->addLayout(top);

    // Each picker reserves room for the other's labels too, so both are one width.
    QStringList effortLabels, modelLabels;
    for (const EffortChoices::Row& row : EffortChoices::all()) effortLabels << EffortChoices::label(row.first);
    // Fetched once, so the width reserved in the effort picker and the rows of the model picker
    // come from the same list.
    const QList<ModelChoices::Row> models = ModelChoices::options();
    for (const ModelChoices::Row& row : models) modelLabels << ModelChoices::label(row.first);
    // The callback only records the choice in m_pick; the connection to its changed signal below
    // updates what the pickers show.
    m_model = new PopUp(
        InspectorFacts::shownModel(agent, member, *m_pick), models,
        [](const QString& id) { return ModelChoices::label(id); }, effortLabels,
        [this](const QString& id) { m_pick->setModel(id); });
    m_model->setObjectName(QStringLiteral("model"));
    m_model->setToolTip(ModelChoices::advice());
    m_effort = new PopUp(
        InspectorFacts::shownEffort(agent, member, *m_pick), effortOptions(),
        [](const QString& id) { return EffortChoices::label(id); }, modelLabels,
        [this](const QString& id) { m_pick->setEffort(id); });
    m_effort->setObjectName(QStringLiteral("effort"));
    m_effort->setToolTip(EffortChoices::advice());
    QGridLayout* pickers = grid(1);  // the grid's 6, less the 5 the effort row moves up
    pickers->addWidget(label(labels[3]), 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
    pickers->addWidget(m_model, 0, 1, Qt::AlignLeft | Qt::AlignVCenter);
    pickers->addWidget(label(labels[4]), 1, 0, Qt::AlignLeft | Qt::AlignVCenter);
    pickers->addWidget(m_effort, 1, 1, Qt::AlignLeft | Qt::AlignVCenter);
    column->addLayout(pickers);

    QGridLayout* bottom = grid(6);
    valueRow(bottom, 0, labels[5]);
    column->addLayout(bottom);

    // Without callbacks there is neither divider nor button, and editButton() and openButton()
    // return null.
    if (edit || openMission) {
        column->addWidget(Divider::line());
        auto* buttons = new QHBoxLayout;
        buttons->setSpacing(8);
        if (edit) {
            m_edit = new QPushButton(QStringLiteral("Edit"));
            m_edit->setObjectName(QStringLiteral("edit"));
            m_edit->setIcon(Symbols::icon(QStringLiteral("pencil"), palette().color(QPalette::ButtonText), 14));
            // In a dialog, an auto-default button can be triggered by the Enter key; this keeps
            // Enter from leaving the card by accident.
            m_edit->setAutoDefault(false);
            // The lambda holds its own copy of the callback, since the constructor's parameter is
            // gone by the time of a click.
            connect(m_edit, &QPushButton::clicked, this, [edit] { edit(); });
            buttons->addWidget(m_edit);
        }
        if (openMission) {
            m_open = new QPushButton(QStringLiteral("Open ") + agent.title());
            m_open->setObjectName(QStringLiteral("open"));
            m_open->setAutoDefault(false);
            connect(m_open, &QPushButton::clicked, this, [openMission] { openMission(); });
            buttons->addWidget(m_open);
        }
        buttons->addStretch(1);
        column->addLayout(buttons);
    }

    // Following the signal rather than the picker callbacks means a choice made through pick()
    // shows as well.
    connect(m_pick, &ModelPick::changed, this, [this] {
        m_model->setValue(InspectorFacts::shownModel(m_agent, m_member, *m_pick));
        m_effort->setValue(InspectorFacts::shownEffort(m_agent, m_member, *m_pick));
    });
    // With the card as receiver, these connections end when it is destroyed, so the store may go
    // on signalling afterwards.
    connect(&store, &AgentStore::agentsChanged, this, &AgentInspector::refresh);
    connect(&store, &AgentStore::allMissionsChanged, this, &AgentInspector::refresh);
    connect(&store, &AgentStore::runsChanged, this, &AgentInspector::refresh);
    // A quit closes no pop-over: the choices are saved on the way out all the same.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &AgentInspector::commit);
    // Fills the labels left empty above. It has to come after the rows and both pickers exist,
    // since it writes to all of them.
    refresh();
}

// Saving has to happen in this body: m_pick is still alive here, as child objects are deleted
// later by the base class, and by then a hide event would no longer reach this class's
// hideEvent().
AgentInspector::~AgentInspector()
{
    // A page that goes takes its card with it, shown or not.
    commit();
}

// Matches the name exactly, case included. Model and Effort give null, because their rows hold
// pickers and not value labels, as does any unknown name.
QLabel* AgentInspector::value(const QString& row) const
{
    for (const auto& [name, label] : m_values)
        if (name == row) return label;
    return nullptr;
}

QSize AgentInspector::sizeHint() const
{
    // Always the card's width; the height its wrapped rows need at that width.
    const QLayout* column = layout();
    // Wrapped labels make the layout's height depend on its width, so the height is asked for at
    // the card's width; the plain hint serves only a layout without that dependency.
    const int height = column->hasHeightForWidth() ? column->totalHeightForWidth(cardWidth) : column->totalSizeHint().height();
    return {cardWidth, height};
}

void AgentInspector::refresh()
{
    // If the store no longer knows the name, the last copy stays, so the card keeps showing what
    // it had.
    if (const std::optional<Agent> fresh = m_store.views().agentNamed(m_agent.name)) m_agent = *fresh;
    m_icon->setSymbol(InspectorFacts::symbol(m_agent, m_member));
    m_icon->setColor(InspectorFacts::color(m_agent, m_member));
    m_title->setText(InspectorFacts::title(m_agent, m_member));
    m_subtitle->setText(InspectorFacts::subtitle(m_agent));
    // The pulls are the whole mission's; filtering them keeps the History row to the runs of the
    // lead or member shown.
    const QList<Run> runs = InspectorFacts::runs(m_store.missionState().pulls(m_agent), m_member);
    const QList<std::pair<QString, QString>> texts{
        {QStringLiteral("Role"), InspectorFacts::role(m_agent, m_member)},
        {QStringLiteral("Reads"), InspectorFacts::sources(m_agent, m_member)},
        {QStringLiteral("Tools"), InspectorFacts::tools(m_agent)},
        {QStringLiteral("History"), InspectorFacts::history(runs, Time::now())},
    };
    // Compares in the orNone() form, the one the label holds, so an empty text matches a label
    // that already reads "none" and is not set again.
    for (const auto& [row, text] : texts)
        if (QLabel* label = value(row); label && label->text() != orNone(text)) label->setText(orNone(text));
    // A pending choice takes precedence over the stored one, so a store change while the card is
    // open does not undo what the user picked.
    m_model->setValue(InspectorFacts::shownModel(m_agent, m_member, *m_pick));
    m_effort->setValue(InspectorFacts::shownEffort(m_agent, m_member, *m_pick));
}

// Saves against the store's current agent of that name, as the card's copy could be behind it; the
// copy is used only when the name is not found.
void AgentInspector::commit()
{
    const std::optional<Agent> fresh = m_store.views().agentNamed(m_agent.name);
    InspectorFacts::commit(m_store, fresh.value_or(m_agent), m_member, *m_pick);
}

// Hiding need not be the end of the card. If it is shown again, new choices collect in the same
// ModelPick and are saved at the next hide.
void AgentInspector::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    commit();
}
