/*
 * Shows one channel's conversations as rows inside a rounded group, on top of the list behaviour
 * of ListPane. The constructor builds the group first, because the keyed rows need its layout,
 * then adds the empty text to the same group and refreshes. From then on source() supplies the
 * conversations and place() matches the rows to them by id and fills each one.
 */
#include "reports/view/ChannelPane.h"

#include "app/Palette.h"
#include "reports/ChannelList.h"
#include "reports/view/ChannelRow.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// The list's inset group: its rows on a rounded fill.
class InsetGroup final : public QWidget {
public:
    InsetGroup()
    {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 6, 0, 6);
        column->setSpacing(0);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 10, 10);
        p.fillPath(shape, Palette::fill(Palette::tone(palette())));
    }
};

// Runs in the constructor's initialiser list, after the base class has made content(). The stretch
// below the group keeps a short list at the top.
QVBoxLayout* rowColumn(QWidget* content)
{
    auto* outer = new QVBoxLayout(content);
    outer->setContentsMargins(14, 14, 14, 14);
    outer->setSpacing(0);
    auto* group = new InsetGroup;
    group->setObjectName(QStringLiteral("list"));
    outer->addWidget(group);
    outer->addStretch();
    // The cast holds because InsetGroup's constructor installs a QVBoxLayout.
    return static_cast<QVBoxLayout*>(group->layout());
}

}  // namespace

ChannelPane::ChannelPane(const QString& channel, AgentStore& store, HubPaneState& state, QWidget* parent)
    : ListPane(store, state, ChannelList::header(channel).icon, Palette::chat(), ChannelList::header(channel).title,
               std::nullopt, QStringLiteral("Nothing here."), parent),
      m_channel(channel),
      m_rows(rowColumn(content()))
{
    setObjectName(QStringLiteral("channel:") + channel);
    auto* list = content()->findChild<QWidget*>(QStringLiteral("list"));
    emptyText()->setContentsMargins(10, 6, 10, 6);
    static_cast<QVBoxLayout*>(list->layout())->addWidget(emptyText());
    // Comes last, since source() and place() use m_channel and m_rows.
    refresh();
}

QList<Conversation> ChannelPane::source() const { return ChannelList::chats(m_channel, m_store); }

void ChannelPane::place(const QList<Conversation>& shown, const QDateTime& now)
{
    m_order = m_rows.sync(idsOf(shown), [this](const QString& id) {
        auto* row = new ChannelRow(m_store, m_state);
        row->setObjectName(QStringLiteral("row:") + id);
        return row;
    });
    // Must follow the sync, which provides a row for each id looked up here.
    for (const Conversation& c : shown) m_rows.row(c.id)->setRow(c, ChannelList::row(c, now));
}
