#pragma once
#include <QDateTime>
#include <QString>
#include <optional>

class EnhanceModel;

// What the Enhance panel shows, as data: which buttons are enabled, what lies
// over the result editor, and every text that names a picture by its number.
namespace EnhanceContent {

// What lies over the top-left corner of the result editor.
enum class Over { working, problem, placeholder, nothing };

struct Face {
    bool enhance = false;  // the Enhance button and Ctrl+Return
    bool copy = false;
    bool send = false;
    QString sendTip;
    Over over = Over::placeholder;
    QString overText;      // the problem or the placeholder; empty otherwise
    bool hint = true;      // no pictures: the hint box instead of the list
    bool operator==(const Face&) const = default;
};
Face face(const QString& draft, const QString& result, bool working, const std::optional<QString>& problem, int shots);
Face face(const EnhanceModel& model);

QString title();              // "Enhance", the window's
QString picturesTitle();      // "Pictures"
QString askTitle();           // "Your ask"
QString resultTitle();        // "Enhanced"
QString askPlaceholder();
QString resultPlaceholder();
QString shortcutHint();       // the Enhance button's keys
QString enhanceLabel();
QString copyLabel();
QString sendLabel();
QString closeHint();          // under the enlarged picture

// The empty list's hint, naming the keys that start a capture.
QString hint(const QString& keysLabel);
QString badge(int n);            // "🖼 n"
QString showBig(int n);          // the thumbnail's tooltip
QString removeTip(int n);
QString notePlaceholder(int n);
// "🖼 n", then ": " and the note's first 120 characters when it has one.
QString previewLabel(int n, const QString& note);
// The working row's text: whole seconds since `since`, never below 0.
QString elapsed(const QDateTime& since, const QDateTime& now);

inline constexpr int kPreviewChars = 120;

}  // namespace EnhanceContent
