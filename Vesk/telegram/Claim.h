#pragma once
#include <QString>
#include <optional>

namespace Telegram {

class Link;

// One copy of the program polls a given bot: its claim is a small file in the
// data folder, named for the bot's id, holding the poller's process and name.
class Claim {
public:
    explicit Claim(const Link& link) : m_link(link) {}

    std::optional<QString> file() const;
    void take();
    // The name of another live copy of this program that holds the bot.
    std::optional<QString> other() const;
    // Lets the claim go when it is this process's.
    void release();

private:
    const Link& m_link;
};

}  // namespace Telegram
