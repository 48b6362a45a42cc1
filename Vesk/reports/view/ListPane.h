#pragma once
#include "agents/Conversation.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>

class AgentStore;
class HubPaneState;
class ListHeader;
class QLabel;
class QVBoxLayout;

// What the briefs, meeting-room and channel panes have in common: the header,
// a divider and a scrolling column below, and a redraw whenever the store, the
// hub's state (its tick follows every archive change) or the shared archive
// settings change. A pane says which conversations it lists and lays out the
// ones shown.
class ListPane : public QWidget {
    Q_OBJECT
public:
    // Every conversation of the place, archived or not.
    QList<Conversation> chats() const { return source(); }
    // Those the list shows: without the archived ones unless they are asked for.
    QList<Conversation> shown() const;
    ListHeader* header() const { return m_header; }
    // The text under the list when it shows nothing.
    QLabel* emptyText() const { return m_empty; }

protected:
    ListPane(AgentStore& store, HubPaneState& state, const QString& icon, const QColor& colour, const QString& title,
             const std::optional<QString>& note, const QString& emptyText, QWidget* parent = nullptr);

    virtual QList<Conversation> source() const = 0;
    virtual void place(const QList<Conversation>& shown, const QDateTime& now) = 0;
    // Reads the place again and redraws; a pane calls it once it is built.
    void refresh();
    // The keys of a pane's rows.
    static QStringList idsOf(const QList<Conversation>& chats);

    // The scrolling column's content; the pane gives it its layout and puts
    // `emptyText()` where it belongs.
    QWidget* content() const { return m_content; }

    AgentStore& m_store;
    HubPaneState& m_state;

private:
    ListHeader* m_header;
    QWidget* m_content;
    QLabel* m_empty;
};
