#pragma once
#include "base/Assign.h"
#include "app/Palette.h"
#include "teamchat/chats/DirectChat.h"
#include "teamchat/TeamAvatar.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>

class AgentStore;
class TeamChatState;

// The group name sheet without its widgets: the name, emoji and colour being
// edited, what the sheet shows for them, and the three group files they are
// read from and saved to. Nothing is written before save().
class GroupNameModel : public QObject {
    Q_OBJECT
public:
    // The group files in the chat's home folder.
    static const QString nameFile;   // "group-name"
    static const QString iconFile;   // "group-icon"
    static const QString colorFile;  // "group-color"

    // One colour button: the stored name, its tooltip and its colour.
    struct Swatch {
        QString name;
        QString tooltip;
        QColor color;
        bool operator==(const Swatch&) const = default;
    };
    // The people's colours, in their order.
    static QList<Swatch> swatches(Palette::Tone tone = Palette::tone());
    // The stored name with its first letter in upper case.
    static QString tooltip(const QString& name);
    // The members' names joined with ", ".
    static QString placeholder(const DirectChat& chat);

    explicit GroupNameModel(QObject* parent = nullptr);

    // Starts again from the chat's group files, trimmed; an empty value where
    // there is no home folder or no file that reads as text.
    void load(const DirectChat& chat);

    QString name() const { return m_name; }
    void setName(const QString& name);
    QString icon() const { return m_icon; }
    void setIcon(const QString& icon);
    QString color() const { return m_color; }
    void setColor(const QString& color);
    bool picking() const { return m_picking; }
    void setPicking(bool picking);

    // A picked emoji: its first character as the user sees it (a joined
    // sequence stays whole); the picker closes.
    void pickEmoji(const QString& text);
    void removeIcon() { setIcon({}); }
    // A colour button: picks its colour, or clears the choice when it is the picked one.
    void pressColor(const QString& name);

    QString emojiLabel() const;  // "Choose Emoji" or "Change Emoji"
    bool showsRemove() const { return !m_icon.isEmpty(); }
    // The emoji on the picked colour, else the members' faces on it.
    TeamAvatar avatar(const DirectChat& chat, Palette::Tone tone = Palette::tone()) const;

    // Writes the three files into the chat's home folder (nothing without one),
    // then has the store, the chat list and every team chat view read them again.
    void save(const DirectChat& chat, AgentStore& store, TeamChatState& state) const;
    // The file part of save(): each value trimmed, written with one line feed
    // atomically, or its file removed when empty. A file that cannot be read is
    // left as it is, and an empty value leaves a file that is not text.
    void write(const QString& home) const;

Q_SIGNALS:
    void changed();

private:
    template <typename T>
    void assign(T& member, const T& value)
    {
        assignAndAnnounce(member, value, [this] { Q_EMIT changed(); });
    }

    QString m_name;
    QString m_icon;
    QString m_color;
    bool m_picking = false;
};
