#pragma once
#include "platform/Service.h"

#include <QString>
#include <memory>

// The desktop's file manager and default applications.
class Workspace : public Service<Workspace> {
public:
    static std::unique_ptr<Workspace> makeNative();

    // Shows the file or folder, selected, in a file manager window; where no
    // file manager answers, opens the folder that holds it.
    virtual void reveal(const QString& path) = 0;
    // Opens the file with its default application.
    virtual void open(const QString& path) = 0;
};
