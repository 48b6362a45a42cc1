#pragma once
#include "ui/KeyedRows.h"
#include "reports/view/ListPane.h"

class ChannelRow;

// One channel of the assistant's conversations as a list of rows, newest
// activity first. Unlike the briefs it marks nothing seen: an unseen answer
// stays emphasised until its conversation is opened.
class ChannelPane : public ListPane {
    Q_OBJECT
public:
    ChannelPane(const QString& channel, AgentStore& store, HubPaneState& state, QWidget* parent = nullptr);

    ChannelRow* row(const QString& id) const { return m_rows.row(id); }
    QList<ChannelRow*> rows() const { return m_order; }

protected:
    QList<Conversation> source() const override;
    void place(const QList<Conversation>& shown, const QDateTime& now) override;

private:
    QString m_channel;
    KeyedRows<ChannelRow> m_rows;
    QList<ChannelRow*> m_order;
};
