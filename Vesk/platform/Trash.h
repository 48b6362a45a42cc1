#pragma once
#include "platform/Service.h"

#include <QString>
#include <memory>

// The desktop's trash can, from which the file manager can put things back
// (the freedesktop.org Trash on Linux).
class Trash : public Service<Trash> {
public:
    static std::unique_ptr<Trash> makeNative();

    // Moves a file or folder (a symbolic link itself, not its target) to the
    // trash. False, with the reason in `error`, when it could not; the item then
    // stays where it was. A symbolic link that points nowhere holds nothing to
    // put back: it is removed.
    virtual bool moveToTrash(const QString& path, QString* error = nullptr) = 0;
};
