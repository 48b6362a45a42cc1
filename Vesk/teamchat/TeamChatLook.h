#pragma once
// How the team chat window looks: pins, mutes and archive marks, the list's
// sections and style, reactions, and the widths, inset and swipe views size by.
#include "base/Assign.h"
#include "teamchat/ChatID.h"
#include "teamchat/TeamListStyle.h"
#include "teamchat/TeamReactionStyle.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

class Defaults;

// Six values persist under "teamchat.*", written at every assignment, equal or
// not. A real change of any other shown value emits `changed`; `swipeTotal`
// is not shown and emits nothing. Main thread only.
class TeamChatLook : public QObject {
    Q_OBJECT
public:
    // The sets of chat keys the chat menus toggle.
    enum class KeySet { muted, archivedChats };

    // Reads the settings of `defaults` (Defaults::shared() when none).
    explicit TeamChatLook(Defaults* defaults = nullptr, QObject* parent = nullptr);

    void toggle(KeySet set, const ChatID& chat);
    void togglePin(const ChatID& chat);
    bool isPinned(const ChatID& chat) const;

    const QStringList& pins() const { return m_pins; }
    void setPins(const QStringList& pins);
    const QSet<QString>& muted() const { return m_muted; }
    void setMuted(const QSet<QString>& keys);
    const QSet<QString>& archivedChats() const { return m_archived; }
    void setArchivedChats(const QSet<QString>& keys);
    TeamListStyle listStyle() const { return m_listStyle; }
    void setListStyle(TeamListStyle style);
    const QSet<QString>& collapsed() const { return m_collapsed; }
    void setCollapsed(const QSet<QString>& titles);
    TeamReactionStyle reactionStyle() const { return m_reactionStyle; }
    void setReactionStyle(TeamReactionStyle style);
    // Raised whenever a reaction is added or removed, so views that read reaction files redraw.
    int reactTick() const { return m_reactTick; }
    void bumpReactTick() { assign(m_reactTick, m_reactTick + 1); }
    // Raised when the clock style or the assistant's name changes (a hand edit of the
    // settings file too), so texts made with them are made again.
    int wordsTick() const { return m_wordsTick; }

    double chatInset() const { return m_chatInset; }
    void setChatInset(double inset) { assign(m_chatInset, inset); }
    double swipe() const { return m_swipe; }
    void setSwipe(double swipe) { assign(m_swipe, swipe); }
    double swipeTotal() const { return m_swipeTotal; }
    void setSwipeTotal(double total) { m_swipeTotal = total; }
    double threadWidth() const { return m_threadWidth; }
    void setThreadWidth(double width) { assign(m_threadWidth, width); }
    double windowWidth() const { return m_windowWidth; }
    void setWindowWidth(double width) { assign(m_windowWidth, width); }

Q_SIGNALS:
    void changed();

private:
    template <typename T>
    void assign(T& member, const T& value)
    {
        assignAndAnnounce(member, value, [this] { Q_EMIT changed(); });
    }
    Defaults& defaults() const;

    Defaults* m_defaults;
    QStringList m_pins;
    QSet<QString> m_muted;
    QSet<QString> m_archived;
    TeamListStyle m_listStyle = TeamListStyle::messages;
    QSet<QString> m_collapsed;
    TeamReactionStyle m_reactionStyle = TeamReactionStyle::slack;
    int m_reactTick = 0;
    int m_wordsTick = 0;
    double m_chatInset = 0;
    double m_swipe = 0;
    double m_swipeTotal = 0;
    double m_threadWidth = 700;
    double m_windowWidth = 1100;
};
