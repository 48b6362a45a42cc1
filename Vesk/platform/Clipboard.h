#pragma once
#include "platform/Service.h"

#include <QString>
#include <memory>

// The desktop's clipboard, as plain text.
class Clipboard : public Service<Clipboard> {
public:
    static std::unique_ptr<Clipboard> makeNative();

    // Clears the clipboard, then puts `text` on it as its only content.
    virtual void setText(const QString& text) = 0;
    virtual QString text() = 0;
};
