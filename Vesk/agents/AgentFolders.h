#pragma once
#include <QString>
#include <optional>

// Small file-system steps shared by the operations on agent and run folders.
namespace AgentFolders {

// `folder/name` for a name that is one entry of the folder (not empty, no "/",
// not "." or ".."), nothing for any other: names from outside stay inside.
std::optional<QString> entry(const QString& folder, const QString& name);

// Whether anything is there, a dangling symbolic link included.
bool present(const QString& path);

// Renames `from` to `to` on the same file system, failing instead of replacing
// anything at `to`. On failure `error` gets the errno value.
bool moveEntry(const QString& from, const QString& to, int* error = nullptr);

}  // namespace AgentFolders
