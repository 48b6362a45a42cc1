#pragma once
#include <QList>
#include <QString>
#include <QTextCharFormat>

// Text in runs, each with its own character format: what inline Markdown and
// mention styling produce and what views put into their documents.
struct StyledRun {
    QString text;
    QTextCharFormat format;
    bool operator==(const StyledRun& other) const { return text == other.text && format == other.format; }
};

using StyledText = QList<StyledRun>;

namespace Styled {

inline QString plain(const StyledText& text)
{
    QString out;
    for (const StyledRun& run : text) out += run.text;
    return out;
}

inline StyledText of(const QString& text, const QTextCharFormat& format = {})
{
    if (text.isEmpty()) return {};
    return {StyledRun{text, format}};
}

}  // namespace Styled
