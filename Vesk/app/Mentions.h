#pragma once
#include "app/StyledText.h"

#include <QHashFunctions>
#include <QStringList>

// "@" followed by a known name, shown as the bare name in the accent colour.
namespace Mentions {

// Which names count in one chat.
struct Names {
    QStringList others;  // other participants
    QStringList me;      // names that mean the user
    bool operator==(const Names& other) const = default;
};

inline size_t qHash(const Names& names, size_t seed = 0)
{
    return qHashMulti(seed, names.others, names.me);
}

// A copy of `text` with every mention of a listed name replaced by the bare name
// in the mention format; other runs keep their formats.
StyledText styled(const StyledText& text, const Names& names);

// The one format a mention gets, and nothing else: accent colour, semibold.
QTextCharFormat format();

// The user's names: the account's full name and its first word.
QStringList yours();
// The same for a given full name (trimmed of spaces and tabs; empty gives none).
QStringList yours(const QString& fullName);
// The first comma-separated field of the account's GECOS entry.
QString fullUserName();

}  // namespace Mentions
