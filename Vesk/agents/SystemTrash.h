#pragma once
#include <QString>
#include <functional>

// The desktop's trash can (the freedesktop.org Trash in the user's data
// folder), from which the file manager can put things back.
namespace SystemTrash {

// Moves a file or folder there; false when it could not.
using Send = std::function<bool(const QString& path)>;
bool send(const QString& path);

}  // namespace SystemTrash
