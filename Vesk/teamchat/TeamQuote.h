#pragma once
#include <QString>

// The message a composer replies to or forwards.
struct TeamQuote {
    QString from;
    QString text;
    bool forwarded = false;  // false: a reply
    bool operator==(const TeamQuote&) const = default;
};
