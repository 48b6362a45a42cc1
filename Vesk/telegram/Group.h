#pragma once
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace Telegram {

class BotApi;
class Link;

// The owner's forum group: "/here" binds it for the reports, "/private" sends them
// back; each mission's reports go into a topic of its own, made on first use.
class Group : public QObject {
public:
    // `changed` is told when the binding changes.
    Group(BotApi& api, Link& link, std::function<void()> changed) : m_api(api), m_link(link), m_changed(std::move(changed)) {}

    // A "/" text of the owner's in a group chat.
    QCoro::Task<> command(QString text, QJsonObject chat);
    // Posts a mission's report into its topic of the bound group.
    void intoTopic(const QString& name, const QString& label, const QString& text, const std::optional<QString>& rate);

private:
    QCoro::Task<> createTopic(QString name, QString label, qint64 group);

    BotApi& m_api;
    Link& m_link;
    std::function<void()> m_changed;
    // Posts waiting for their mission's topic to be made.
    struct TopicPost {
        QString text;
        std::optional<QString> rate;
    };
    QHash<QString, QList<TopicPost>> m_topicWaiters;
};

}  // namespace Telegram
