#pragma once
#include "agents/Run.h"
#include "teamchat/ChatID.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class AgentStore;

// A developer bench: times the chat derivations on the store's data as it is,
// prints three message menus and a quote round trip, one result per line.
namespace TeamChatBench {

struct MenuRequest {
    Run run;
    bool mine = false;
    bool report = false;
    QString from;
    ChatID chat;
};
// A message menu's items as the bench prints them ("[reactions]", "|", "Copy",
// "React ▸(8)", "Stop (off)"); empty while the menus are not built in.
using Menu = std::function<QStringList(const MenuRequest&)>;
using Print = std::function<void(const QString& line)>;

void run(AgentStore& store, const Print& print, const Menu& menu = {});
// "<label padded to 34> <ms in 8 with one decimal> ms"
QString timing(const QString& label, double ms);

}  // namespace TeamChatBench
