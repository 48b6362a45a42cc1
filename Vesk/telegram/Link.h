#pragma once
#include <QHash>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace Telegram {

// What telegram.json (0600) keeps of the bot: its token, the one owner and their
// private chat, the group the reports go to with a topic per mission, the
// engine conversation and the Business connection. Read and written whole.
class Link {
public:
    static QString file();  // telegram.json in the edition's own home
    // The file's object; empty when it is missing or not an object.
    static QJsonObject read();
    // The file holds a usable token; and an owner.
    static bool configured();
    static bool hasOwner();

    // Takes what the file holds; false, changing nothing, without a usable token.
    bool load();
    void save() const;

    std::optional<QString> token;
    std::optional<qint64> ownerID;
    std::optional<QString> ownerName;
    std::optional<qint64> chatID;
    std::optional<qint64> groupID;
    QHash<QString, qint64> topics;  // mission folder name → its topic in the group
    std::optional<QString> sessionID;
    std::optional<QString> businessID;
};

}  // namespace Telegram
