#include "claudeapp/view/OverlayView.h"

#include "agents/AgentStore.h"
#include "app/AppName.h"
#include "app/Features.h"
#include "app/Flavor.h"
#include "app/Palette.h"
#include "claudeapp/DockFaces.h"
#include "claudeapp/Overlay.h"
#include "claudeapp/view/AgentButton.h"
#include "claudeapp/view/DockIcon.h"
#include "claudeapp/view/DragHandle.h"
#include "claudeapp/view/TeamChatTile.h"
#include "claudeapp/view/VoiceTile.h"
#include "history/view/HistoryWindow.h"
#include "prompts/view/CommandsWindow.h"
#include "settings/view/SettingsWindow.h"
#include "teamchat/TeamChatModel.h"
#include "ui/Panel.h"
#include "ui/Symbol.h"
#include "usage/view/UsageWindow.h"
#include "voice/VoiceAgent.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// A header button: one symbol at a point size, its whole frame the target.
class SymbolButton : public QAbstractButton {
public:
    SymbolButton(const QString& symbol, double points, QSize frame, QWidget* parent = nullptr)
        : QAbstractButton(parent), m_points(points)
    {
        setFixedSize(frame);
        setSymbol(symbol, 0);
        setCursor(Qt::PointingHandCursor);
    }
    void setSymbol(const QString& name, double turn)
    {
        m_symbol = Symbol(name);
        m_turn = turn;
        setAccessibleName(name);
        update();
    }
    QString symbolName() const { return m_symbol.name(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(QRectF(rect()).center());
        p.rotate(m_turn);
        const double side = m_points * 1.15;
        QColor colour = palette().color(QPalette::WindowText);
        if (isDown()) colour.setAlphaF(0.6f);
        m_symbol.paint(&p, QRectF(-side / 2, -side / 2, side, side), colour);
    }

private:
    double m_points;
    double m_turn = 0;
    Symbol m_symbol;
};

QWidget* inset(QWidget* w, int left, int top, int right, int bottom)
{
    auto* box = new QWidget;
    auto* l = new QVBoxLayout(box);
    l->setContentsMargins(left, top, right, bottom);
    l->addWidget(w, 0, Qt::AlignLeft);
    return box;
}

}  // namespace

OverlayView::OverlayView(Overlay& overlay, AgentStore& store, VoiceAgent& voiceAgent, Voice& voice, QWidget* parent)
    : QWidget(parent), m_overlay(overlay), m_store(store), m_voiceAgent(voiceAgent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSizeConstraint(QLayout::SetFixedSize);

    m_icon = new DockIcon(overlay.iconSize(), voiceAgent.phase(), 0, false);
    m_tab = new DragHandle(overlay, m_icon, [this] { m_overlay.toggle(); });
    column->addWidget(m_tab);

    m_grid = new QWidget;
    auto* gridColumn = new QVBoxLayout(m_grid);
    gridColumn->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea;
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(true);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_content = new QWidget;
    m_content->setAutoFillBackground(false);
    auto* rows = new QVBoxLayout(m_content);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    rows->addWidget(makeHeader());
    m_section = new QLabel;
    QFont small = font();
    small.setPointSizeF(font().pointSizeF() * 0.85);
    m_section->setFont(small);
    m_section->setFixedWidth(columnWidth);
    QPalette secondary = m_section->palette();
    secondary.setColor(QPalette::WindowText, Palette::secondary());
    m_section->setPalette(secondary);
    rows->addWidget(inset(m_section, 12, 0, 12, 4));
    m_voice = new VoiceTile(voiceAgent, voice);
    rows->addWidget(inset(m_voice, 12, 0, 12, 8));
    m_agentsBox = new QWidget;
    m_agentsBox->setFixedWidth(columnWidth);
    m_agentGrid = new QGridLayout(m_agentsBox);
    m_agentGrid->setContentsMargins(0, 0, 0, 0);
    m_agentGrid->setHorizontalSpacing(8);
    m_agentGrid->setVerticalSpacing(8);
    m_agentGrid->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    rows->addWidget(inset(m_agentsBox, 12, 4, 12, 12));
    rows->addStretch();
    m_scroll->setWidget(m_content);
    m_scroll->setFixedWidth(columnWidth + 24);
    gridColumn->addWidget(m_scroll);
    column->addWidget(m_grid);

    connect(&overlay, &Overlay::changed, this, &OverlayView::refresh);
    connect(&Features::shared(), &Features::changedNote, this, &OverlayView::refresh);
    connect(&store, &AgentStore::agentsChanged, this, &OverlayView::rebuildAgents);
    connect(&store, &AgentStore::runsChanged, this, &OverlayView::rebuildAgents);
    connect(&voiceAgent, &VoiceAgent::phaseChanged, this, &OverlayView::refresh);
    rebuildAgents();
}

QWidget* OverlayView::makeHeader()
{
    auto* header = new QWidget;
    header->setFixedHeight(44);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* title = new QLabel(AppName::shown());
    QFont headline = font();
    headline.setWeight(QFont::DemiBold);
    title->setFont(headline);
    title->setContentsMargins(12, 0, 0, 0);
    title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    title->setMinimumHeight(44);
    // With every button shown the name gives way to them.
    title->setMinimumWidth(0);
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(new DragHandle(m_overlay, title), 1);
    auto add = [&](const QString& name, const QString& symbol, double points, int width, const QString& help,
                   std::function<void()> action) {
        auto* b = new SymbolButton(symbol, points, QSize(width, 44));
        b->setToolTip(help);
        connect(b, &QAbstractButton::clicked, this, std::move(action));
        m_buttons.insert(name, b);
        row->addWidget(b);
    };
    add(QStringLiteral("commands"), QStringLiteral("command"), 14, 26,
        QStringLiteral("Vuzeze zedireri and shortcuts. Click again to close"), [] { CommandsWindow::toggle(); });
    add(QStringLiteral("usage"), QStringLiteral("chart.bar"), 14, 26,
        QStringLiteral("Usage: plan limits and tokens. Click again to close"), [] { UsageWindow::toggle(); });
    add(QStringLiteral("history"), QStringLiteral("clock.arrow.circlepath"), 14, 26,
        QStringLiteral("Claude History: every Claude Code session, its prompts, answers, tokens and images. Click again to close"),
        [] { HistoryWindow::toggle(); });
    add(QStringLiteral("pin"), QStringLiteral("pin"), 13, 26, QString(), [this] { m_overlay.setPinned(!m_overlay.pinned()); });
    add(QStringLiteral("settings"), QStringLiteral("gearshape"), 14, 30, QStringLiteral("Settings. Click again to close"),
        [] { SettingsWindow::toggle(); });
    auto* chevron = new SymbolButton(QStringLiteral("chevron.right"), 14, QSize(36, 44));
    auto* collapse = new DragHandle(m_overlay, chevron, [this] { m_overlay.toggle(); });
    collapse->setToolTip(QStringLiteral("Collapse. Drag to move"));
    row->addWidget(collapse);
    return header;
}

QWidget* OverlayView::tab() const { return m_tab; }

QAbstractButton* OverlayView::headerButton(const QString& name) const { return m_buttons.value(name); }

QString OverlayView::tabHelp() const
{
    const QString base = QStringLiteral("Open %1. Drag to move").arg(AppName::shown());
    // The unread list joins this text with the dock's unread rows.
    return base;
}

void OverlayView::rebuildAgents()
{
    for (AgentButton* b : std::as_const(m_agentTiles)) delete b;
    m_agentTiles.clear();
    delete m_teamChat;
    m_teamChat = nullptr;
    const QList<Agent>& agents = m_store.agents();
    const qint64 shown = DockFaces::agentTiles(agents.size(), Overlay::tileLimit());
    int i = 0;
    for (; i < shown; ++i) {
        const Agent& agent = agents.at(i);
        auto* tile = new AgentButton(agent, m_store.working(agent), m_store.unread(agent));
        m_agentGrid->addWidget(tile, i / 2, i % 2);
        m_agentTiles.append(tile);
    }
    m_teamChat = new TeamChatTile(int(m_store.unreadRuns().size()));
    m_agentGrid->addWidget(m_teamChat, i / 2, i % 2);
    refresh();
}

void OverlayView::refresh()
{
    const Flavor flavor = Flavor::current();
    const auto marks = DockFaces::tabMarks(flavor, int(m_store.unreadRuns().size()), TeamChatModel::badgeCount(m_store),
                                           m_store.anyWorking());
    m_icon->set(m_overlay.iconSize(), m_voiceAgent.phase(), marks.unread, marks.working);
    m_tab->setToolTip(tabHelp());
    const bool expanded = m_overlay.expanded();
    m_tab->setVisible(!expanded);
    m_grid->setVisible(expanded);

    m_buttons.value(QStringLiteral("commands"))->setVisible(Features::on(Feature::commands));
    m_buttons.value(QStringLiteral("usage"))->setVisible(Features::on(Feature::usage));
    m_buttons.value(QStringLiteral("history"))->setVisible(Features::on(Feature::history));
    auto* pin = static_cast<SymbolButton*>(m_buttons.value(QStringLiteral("pin")));
    pin->setVisible(Features::on(Feature::pin));
    const bool pinned = m_overlay.pinned();
    pin->setSymbol(pinned ? QStringLiteral("pin.fill") : QStringLiteral("pin"), pinned ? 0 : 45);
    pin->setToolTip(pinned ? QStringLiteral("Pinned to Claude's window. Click, or drag the dock away, to unpin")
                           : QStringLiteral("Pin to Claude's window: it follows Claude and makes room beside it"));

    const bool chat = !m_store.agents().isEmpty() && Features::on(Feature::chat);
    const bool voice = Features::on(Feature::voice);
    m_section->setText(DockFaces::sectionTitle(flavor));
    m_section->parentWidget()->setVisible(Features::on(Feature::guide) || voice || chat);
    m_voice->parentWidget()->setVisible(voice);
    m_agentsBox->parentWidget()->setVisible(chat);
    if (m_teamChat) m_teamChat->setUnread(int(m_store.unreadRuns().size()));
    measure();
    update();
}

void OverlayView::measure()
{
    // The rows' own heights, added up: a parent's cached hint lags behind rows just shown or filled.
    double content = 0;
    QLayout* rows = m_content->layout();
    for (int i = 0; i < rows->count(); ++i) {
        QWidget* row = rows->itemAt(i)->widget();
        if (!row || row->isHidden()) continue;
        auto height = [](QWidget* w) {
            if (QLayout* l = w->layout()) {
                l->invalidate();
                l->activate();
            }
            return std::clamp(w->sizeHint().height(), w->minimumHeight(), w->maximumHeight());
        };
        QLayout* box = row->layout();
        QWidget* inner = box && box->count() == 1 ? box->itemAt(0)->widget() : nullptr;
        content += inner ? height(inner) + box->contentsMargins().top() + box->contentsMargins().bottom() : height(row);
    }
    if (std::abs(content - m_overlay.gridHeight()) > 0.5) m_overlay.setGridHeight(content);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double maxH = DockFaces::gridMaxHeight(screen ? std::optional<double>(screen->availableGeometry().height())
                                                        : std::nullopt);
    m_scroll->setVerticalScrollBarPolicy(maxH < m_overlay.gridHeight() ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    m_scroll->setFixedHeight(int(std::lround(DockFaces::gridHeight(m_overlay.gridHeight(), maxH))));
    sizeMayHaveChanged();
}

void OverlayView::sizeMayHaveChanged()
{
    if (QLayout* l = m_grid->layout()) l->invalidate();
    if (QLayout* l = layout()) {
        l->invalidate();
        l->activate();
    }
    // Only a real change: the panel's placement asks for the size again.
    const QSize hint = sizeHint();
    if (hint == m_lastHint) return;
    m_lastHint = hint;
    Q_EMIT resized();
}

int OverlayView::scrollHeight() const { return m_scroll->height(); }

bool OverlayView::event(QEvent* event)
{
    const bool done = QWidget::event(event);
    if (event->type() == QEvent::LayoutRequest) sizeMayHaveChanged();
    return done;
}

void OverlayView::paintEvent(QPaintEvent*)
{
    if (!m_overlay.expanded()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = Palette::background();
    fill.setAlphaF(0.96f);
    Panel::paint(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, fill, QPen(Palette::edge(), 1));
}
