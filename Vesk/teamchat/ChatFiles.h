#pragma once
#include <QString>
#include <optional>

// What a chat's run folders say beyond the store's records: the small one-word
// files the engine and the program leave beside a run, and a reply on one line.
namespace ChatFiles {
// The trimmed text of a small file; nothing when it cannot be read.
std::optional<QString> file(const QString& folder, const QString& name);
// A Markdown reply on one plain line: its TL;DR, else its first line that is no heading or rule.
QString plain(const QString& markdown);
}  // namespace ChatFiles
