#pragma once
#include <QString>

// Speech in and out. For now: the two pure rewrites that turn a text written for
// the screen into one for the ear. Both keep no state and may run on any thread.
class Voice {
public:
    // Drops what cannot be said (code blocks, table rules, link targets, web
    // addresses, Markdown marks) line by line; every kept line goes through spoken().
    static QString plain(const QString& text);
    // One line with figures, units and abbreviations written out in words.
    static QString spoken(const QString& line);
};
