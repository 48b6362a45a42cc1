/*
 * Draws each agent's tools as a titled card of switches and keeps the cards level with the pane's
 * own model. Coming on screen asks the model to load; its two signals and refresh() all end in
 * fill(), which chooses between spinner, failure note and cards, rebuilds the widgets when the set
 * of tools has changed, and then writes the current values into them. A click goes the other way:
 * the switch looks up its agent and tool in m_drawn and hands both to the model. Once fill() has
 * passed its rebuild step, m_drawn and the model's agent list match index for index.
 */
#include "settings/view/ToolboxPane.h"

#include "agents/EngineStatus.h"
#include "ui/FormSection.h"
#include "ui/SecondaryLabel.h"
#include "ui/ToggleSwitch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {

// An organization's ban takes the place of what the tool touches, so the row says why its switch
// is disabled.
QString caption(const ToolboxTool& tool)
{
    return tool.orgOff ? QStringLiteral("Turned off by your organization.") : tool.touches;
}

// The same agents with the same tools in the same places: the drawn switches can stay.
bool sameShape(const QList<ToolboxPane::Drawn>& drawn, const QList<ToolboxAgent>& agents)
{
    if (drawn.size() != agents.size()) return false;
    for (qsizetype i = 0; i < agents.size(); ++i) {
        const ToolboxAgent& was = drawn[i].agent;
        const ToolboxAgent& now = agents[i];
        // Switch states and captions are left out because draw() rewrites them in place. Ids and
        // tool titles are compared because only build() puts them into widgets.
        if (was.name != now.name || was.tools.size() != now.tools.size()) return false;
        for (qsizetype t = 0; t < now.tools.size(); ++t)
            if (was.tools[t].id != now.tools[t].id || was.tools[t].title != now.tools[t].title) return false;
    }
    return true;
}

}  // namespace

QString ToolboxPane::introduction()
{
    return QStringLiteral("Every tool your helpers can use, and what it touches. Switch one off and that helper can't "
                          "use it, starting with its next message. Nothing here can send, post or buy for you: the "
                          "one tool that writes, mail, only leaves drafts in your mail program for you to send.");
}

QString ToolboxPane::countText(const ToolboxAgent& agent)
{
    // A tool banned by the organization still counts in the total: five tools, four of them on but
    // one of those four banned, give "3 of 5 on".
    qsizetype on = 0;
    for (const ToolboxTool& t : agent.tools)
        if (t.on && !t.orgOff) ++on;
    return QString::number(on) + QStringLiteral(" of ") + QString::number(agent.tools.size()) + QStringLiteral(" on");
}

ToolboxPane::ToolboxPane(QWidget* parent, ToolboxModel::Reset reset) : PaneForm(parent), m_model(nullptr, std::move(reset))
{
    // Plain text above the sections: in a section's box it read as a field that cannot be used.
    auto* text = new SecondaryLabel(introduction(), this);
    text->setObjectName(QStringLiteral("introduction"));
    // Inserting at count() - 1 keeps the column's last item last; build() places the agent
    // sections the same way, so they land below this text.
    m_column->insertWidget(m_column->count() - 1, text);

    // This section and the failure section are made once and stay; fill() only shows or hides
    // them.
    FormSection* loading = addSection({});
    m_spinnerSection = loading;
    auto* spinner = new QProgressBar(loading);
    spinner->setRange(0, 0);  // busy, with no end to show
    spinner->setTextVisible(false);
    spinner->setMaximumSize(120, 8);
    loading->addRow(spinner);

    // The hub's agent card words a load that could not run the engine the same way.
    FormSection* failure = addSection({});
    m_failureSection = failure;
    auto* failed = new SecondaryLabel(QStringLiteral("Couldn't load the tools."), failure);
    // fill() finds the label by this name to change its text, so the two strings must stay the
    // same.
    failed->setObjectName(QStringLiteral("toolsNote"));
    failure->addRow(failed);

    connect(&m_model, &ToolboxModel::agentsChanged, this, &ToolboxPane::fill);
    // The loading flag needs its own connection: it decides between spinner and failure note even
    // when the list of agents stays empty.
    connect(&m_model, &ToolboxModel::loadingChanged, this, &ToolboxPane::fill);
    fill();
}

void ToolboxPane::showEvent(QShowEvent* event)
{
    PaneForm::showEvent(event);
    m_model.load();
}

void ToolboxPane::refresh()
{
    fill();  // the assistant's name may have changed
}

void ToolboxPane::fill()
{
    const QList<ToolboxAgent>& agents = m_model.agents();
    const bool empty = agents.isEmpty();
    // Both notes need an empty list, so a reload, even one that fails, leaves tools already on
    // screen where they are.
    m_spinnerSection->setVisible(empty && m_model.loading());
    m_failureSection->setVisible(empty && !m_model.loading() && m_model.failed());
    // The tools are the engine's: without it, the pane says what is missing.
    if (auto* note = m_failureSection->findChild<QLabel*>(QStringLiteral("toolsNote")); note && m_failureSection->isVisibleTo(this))
        note->setText(EngineStatus::missing().value_or(QStringLiteral("Couldn't load the tools.")));
    // This has to come before the loop, which indexes m_drawn by the agent's position and, in
    // draw(), the switches and captions by the tool's.
    if (!sameShape(m_drawn, agents)) build();
    for (qsizetype i = 0; i < agents.size(); ++i) draw(m_drawn[i], agents[i]);
}

void ToolboxPane::build()
{
    // A switch's own click can land here: the old sections go once it has returned.
    for (const Drawn& d : std::as_const(m_drawn)) {
        // Deletion waits for the event loop, so without hiding them first the old cards would stay
        // visible beside the new ones.
        d.section->hide();
        d.section->deleteLater();
    }
    m_drawn.clear();
    for (const ToolboxAgent& agent : m_model.agents()) {
        Drawn d{agent, new QWidget(this), nullptr, nullptr, {}, {}};
        auto* column = new QVBoxLayout(d.section);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(6);
        auto* header = new QHBoxLayout;
        header->setContentsMargins(12, 0, 12, 0);
        d.title = new QLabel(d.section);
        QFont bold = d.title->font();
        bold.setWeight(QFont::DemiBold);
        d.title->setFont(bold);
        header->addWidget(d.title);
        header->addStretch(1);
        d.count = new SecondaryLabel({}, d.section);
        d.count->setWordWrap(false);
        header->addWidget(d.count);
        column->addLayout(header);

        auto* card = new FormSection({}, d.section);
        for (const ToolboxTool& tool : agent.tools) {
            auto* row = new QWidget;
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(0, 2, 0, 2);
            line->setSpacing(10);
            auto* texts = new QVBoxLayout;
            texts->setSpacing(2);
            texts->addWidget(new QLabel(tool.title, row));
            auto* note = new SecondaryLabel({}, row, 0.85);
            texts->addWidget(note);
            line->addLayout(texts, 1);
            auto* toggle = new ToggleSwitch(row);
            toggle->setObjectName(tool.id);
            toggle->setAccessibleName(tool.title);
            line->addWidget(toggle, 0, Qt::AlignVCenter);
            card->addRow(row);
            // The section is appended only after its rows are made, so the size now is the index
            // it will get: 0 for the first agent, 1 for the second.
            const qsizetype at = m_drawn.size();
            // Position and id are captured instead of the tool itself, so a click sends the agent
            // as last drawn, not as it was when the switch was built.
            connect(toggle, &ToggleSwitch::clicked, this, [this, at, id = tool.id](bool on) {
                if (at >= m_drawn.size()) return;
                // A copy, since set() can lead back into fill(), which overwrites or clears the
                // entry in m_drawn while the loop still refers to its tools.
                const ToolboxAgent drawnAgent = m_drawn[at].agent;
                for (const ToolboxTool& t : drawnAgent.tools)
                    if (t.id == id) {
                        m_model.set(drawnAgent, t, on);
                        return;
                    }
            });
            // Appended in tool order, so one index serves the tool, its switch and its caption in
            // draw().
            d.switches << toggle;
            d.captions << note;
        }
        column->addWidget(card);
        m_column->insertWidget(m_column->count() - 1, d.section);
        m_drawn << d;
    }
}

void ToolboxPane::draw(Drawn& drawn, const ToolboxAgent& agent)
{
    // Renewed on every draw, because the switches' clicks read their agent from here.
    drawn.agent = agent;
    drawn.title->setText(agent.shownTitle());
    drawn.count->setText(countText(agent));
    for (qsizetype t = 0; t < agent.tools.size(); ++t) {
        const ToolboxTool& tool = agent.tools[t];
        set(drawn.switches[t], tool.on && !tool.orgOff);
        // A banned tool shows as off and cannot be clicked, whatever its own on value says.
        drawn.switches[t]->setEnabled(!tool.orgOff);
        drawn.captions[t]->setText(caption(tool));
    }
}
