#pragma once
// The fields of the new-chat and new-group panes: who is picked, what is typed
// in the "To:" line, the first message, a meeting's topic and how its start went.
#include "base/Assign.h"
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <optional>

// Team chat starts a new chat with people already picked (a person's card, a
// saved person), so the form lives beside the window's state; only the panes
// show it. A real change of a shown field emits `changed`; `toFocused` and
// `chipKeys` are not shown and emit nothing. Main thread only.
class NewChatForm : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Empties every field, with `picks` picked.
    void reset(const QStringList& picks = {});

    // Ids of the contacts picked as recipients, in picking order.
    const QStringList& picks() const { return m_picks; }
    void setPicks(const QStringList& ids) { assign(m_picks, ids); }
    // The text typed in the recipients field.
    QString pickSearch() const { return m_pickSearch; }
    void setPickSearch(const QString& text) { assign(m_pickSearch, text); }
    // The recipient chip marked for removal by the delete key.
    std::optional<QString> chipPicked() const { return m_chipPicked; }
    void setChipPicked(const std::optional<QString>& id) { assign(m_chipPicked, id); }
    QString newMessage() const { return m_newMessage; }
    void setNewMessage(const QString& text) { assign(m_newMessage, text); }
    // A meeting's topic, the last problem shown, and whether a group is being made.
    QString groupTopic() const { return m_groupTopic; }
    void setGroupTopic(const QString& text) { assign(m_groupTopic, text); }
    std::optional<QString> groupError() const { return m_groupError; }
    void setGroupError(const std::optional<QString>& text) { assign(m_groupError, text); }
    bool creating() const { return m_creating; }
    void setCreating(bool creating) { assign(m_creating, creating); }
    // Whether the recipients field has the keyboard focus.
    bool toFocused() const { return m_toFocused; }
    void setToFocused(bool focused) { m_toFocused = focused; }
    // The key monitor the pane installed, kept so it is installed once.
    QObject* chipKeys() const { return m_chipKeys; }
    void setChipKeys(QObject* monitor) { m_chipKeys = monitor; }

Q_SIGNALS:
    void changed();

private:
    template <typename T>
    void assign(T& member, const T& value)
    {
        assignAndAnnounce(member, value, [this] { Q_EMIT changed(); });
    }

    QStringList m_picks;
    QString m_pickSearch;
    std::optional<QString> m_chipPicked;
    QString m_newMessage;
    QString m_groupTopic;
    std::optional<QString> m_groupError;
    bool m_creating = false;
    bool m_toFocused = false;
    QPointer<QObject> m_chipKeys;
};
