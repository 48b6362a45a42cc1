#include "calls/view/CallButton.h"

#include "app/Palette.h"
#include "calls/AgentCall.h"
#include "ui/Symbols.h"
#include "ui/ClosureMenuItem.h"

#include <QMenu>
#include <QPainter>

CallButton::CallButton(const ChatID& id, const QString& title, AgentStore& store, AgentCall& call, QWidget* parent)
    : QToolButton(parent), m_id(id), m_store(store), m_call(call), m_menu(new QMenu(this))
{
    setFixedSize(30, 30);
    setAutoRaise(true);
    setPopupMode(QToolButton::InstantPopup);
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    m_menu->addAction(new ClosureMenuItem(QStringLiteral("Audio Call"), QStringLiteral("phone"), [this] {
        m_call.start(m_id, m_store, false, false);
    }, m_menu));
    auto* video = new ClosureMenuItem(QStringLiteral("Video Call"), QString(), [this] {
        m_call.start(m_id, m_store, true, false);
    }, m_menu);
    video->setIcon(Symbols::icon(QStringLiteral("video"), Palette::secondary(), 16));
    video->setIconVisibleInMenu(true);
    m_menu->addAction(video);
    setMenu(m_menu);
    setTitle(title);
    connect(&m_call, &AgentCall::changed, this, &CallButton::follow);
    follow();
}

QString CallButton::tip(const QString& title)
{
    return QStringLiteral("Call ") + title + QStringLiteral(": talk out loud, all on this computer");
}

void CallButton::setTitle(const QString& title)
{
    setToolTip(tip(title));
}

void CallButton::setCallable(bool callable)
{
    m_callable = callable;
    follow();
}

void CallButton::follow()
{
    // The call bar stands in for the button while this chat is on a call.
    setHidden(!m_callable || m_call.chat() == m_id);
}

void CallButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor disc = Palette::secondary();
    disc.setAlphaF(float(disc.alphaF() * 0.18 * 0.6));
    painter.setPen(Qt::NoPen);
    painter.setBrush(disc);
    painter.drawEllipse(QRectF(rect()));
    Symbols::paint(&painter, QRectF(8, 8, 14, 14), QStringLiteral("phone"), Palette::secondary());
}
