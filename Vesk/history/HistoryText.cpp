#include "history/HistoryText.h"

#include <QCollator>
#include <QLocale>

namespace HistoryText {
namespace {

const QCollator& collator()
{
    // Making a collator is costly; keep one per locale the user switches to.
    thread_local QString name;
    thread_local QCollator made;
    const QLocale locale;
    if (name != locale.name() || name.isEmpty()) {
        name = locale.name();
        made = QCollator(locale);
        made.setNumericMode(true);
        made.setCaseSensitivity(Qt::CaseInsensitive);
    }
    return made;
}

}  // namespace

bool contains(const QString& text, const QString& search)
{
    if (search.isEmpty()) return true;
    // A collator has no substring search: fold both texts with the locale's own
    // case mapping (a Turkish İ lowers to i), then look for the one in the other.
    const QLocale locale;
    if (text.contains(search, Qt::CaseInsensitive)) return true;
    return locale.toLower(text).contains(locale.toLower(search));
}

int compareNames(const QString& a, const QString& b)
{
    return collator().compare(a, b);
}

}  // namespace HistoryText
