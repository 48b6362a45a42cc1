#pragma once
#include <QString>

// Text made fit to be spoken: what cannot be said dropped, figures and units in words.
namespace VoiceText {
// Drops what cannot be said (code blocks, table rules, link targets, web
// addresses, Markdown marks) line by line; every kept line goes through spoken().
QString plain(const QString& text);
// One line with figures, units and abbreviations written out in words.
QString spoken(const QString& line);
}  // namespace VoiceText
