#pragma once
#include <QString>
#include <functional>

// One large action tile of a chat profile or an agent card: a symbol above a
// title, and what pressing it does.
struct ProfileTile {
    QString symbol;
    QString title;
    std::function<void()> run;
};
