#pragma once
#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

// The support pane without its widgets: who makes the app, the rows of links to
// the maker's pages, and the version shown (also what the feedback page is given).
namespace SupportLinks {

struct Link {
    QString icon;   // symbol before the name
    QString name;   // "Feedback" goes to the feedback page, never to its own address
    QString shown;  // the short address at the row's end
    QString url;
    bool operator==(const Link&) const = default;
};

// The five rows the settings window shows: X, LinkedIn, Website, Help, Feedback.
QList<Link> links();
QString about();  // the opening paragraph, with the app's name; it names no person

// "<short version> (<build>)" from the bundle's properties; "?" for one that is
// missing or not text.
QString version();

bool isFeedback(const Link& link);
// What a click on a row other than "Feedback" opens: its address, when it parses as one.
std::optional<QUrl> target(const Link& link);

}  // namespace SupportLinks
