#pragma once
#include "platform/SettingKey.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class Defaults;

// The emoji picker's state: the shown tab (-1 Recent, 0…8 the groups) and the
// recent list that every picker shares through the settings.
class EmojiPickerModel : public QObject {
    Q_OBJECT
public:
    struct Group {
        QString symbol;  // the tab's system symbol
        QString name;    // the tab's help text and the caption under the grid
        QString emoji;   // one string, no separators
    };
    // The nine groups, Smileys first.
    static const QList<Group>& groups();
    static const SettingKey<QString>& recentKey();  // "teamchat.emoji.recent"
    static constexpr int recentLimit = 27;
    static constexpr int recentTab = -1;

    // The recent list after a pick: the emoji first, then the others in order
    // without it, at most 27.
    static QString recentAfter(const QString& recent, const QString& emoji);

    explicit EmojiPickerModel(Defaults& defaults, QObject* parent = nullptr);

    int group() const { return m_group; }
    void setGroup(int group);
    QString recent() const;
    // The current tab's emoji, one per user-perceived character, duplicates kept.
    QStringList items() const;
    QString caption() const;
    // Stores the pick at the front of the recent list.
    void pick(const QString& emoji);

Q_SIGNALS:
    void groupChanged(int group);
    void itemsChanged();

private:
    Defaults& m_defaults;
    int m_group = 0;
};
