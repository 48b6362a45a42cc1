#include "claudeapp/view/UnreadList.h"

#include "agents/AgentStore.h"
#include "agents/StoreViews.h"
#include "app/Navigation.h"
#include "app/Palette.h"
#include "base/Time.h"
#include "claudeapp/DockActions.h"
#include "claudeapp/DockTiles.h"
#include "ui/Panel.h"
#include "ui/Symbol.h"
#include "ui/UnreadBadge.h"

#include <QMenu>
#include <QPainter>

UnreadList::UnreadList(AgentStore& store, QWidget* parent) : QAbstractButton(parent), m_store(store), m_menu(new QMenu(this))
{
    setFixedWidth(width);
    setCursor(Qt::PointingHandCursor);
    setToolTip(DockTiles::unreadTip);
    connect(m_menu, &QMenu::aboutToShow, this, [this] {
        m_menu->clear();
        fill(m_menu);
    });
    connect(this, &QAbstractButton::clicked, this, [this] { m_menu->popup(mapToGlobal(QPoint(0, height()))); });
    setAccessibleName(label());
}

void UnreadList::setCount(int count)
{
    if (count == m_count) return;
    m_count = count;
    setAccessibleName(label());
    update();
}

QString UnreadList::line(const StoreViews::Unread& unread) { return DockTiles::line(unread, Time::now()); }

QString UnreadList::label() const { return DockTiles::unreadLabel(m_count); }

QMenu* UnreadList::makeMenu(QWidget* parent) const
{
    auto* menu = new QMenu(parent);
    fill(menu);
    return menu;
}

void UnreadList::fill(QMenu* menu) const
{
    AgentStore* store = &m_store;
    for (const StoreViews::Unread& u : m_store.views().unreadRuns()) {
        QAction* a = menu->addAction(line(u));
        connect(a, &QAction::triggered, a, [store, u] {
            DockActions::openUnread(*store, u, [](const Agent& agent) { Navigation::shared().openAgentChat(agent.name); });
        });
    }
    menu->addSeparator();
    QAction* all = menu->addAction(QStringLiteral("Mark all read"));
    connect(all, &QAction::triggered, all, [store] { DockActions::markAllRead(*store); });
}

QSize UnreadList::sizeHint() const
{
    return {width, fontMetrics().height() + 12};
}

void UnreadList::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = QColor(255, 59, 48);
    fill.setAlphaF(isDown() ? 0.14f : 0.08f);
    Panel::paint(p, QRectF(rect()), 8, fill);
    const double mid = height() / 2.0;
    p.setPen(Qt::NoPen);
    p.setBrush(UnreadBadge::color());
    p.drawEllipse(QRectF(10, mid - 4, 8, 8));
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(QRectF(24, 0, width - 24 - 26, height()), Qt::AlignLeft | Qt::AlignVCenter, label());
    m_chevron.paint(&p, QRectF(width - 10 - 10, mid - 5, 10, 10), Palette::secondary());
}
