#pragma once
#include "platform/Service.h"

#include <QString>
#include <memory>

// The desktop's clipboard, as plain text.
class Clipboard : public Service<Clipboard> {
public:
    static std::unique_ptr<Clipboard> makeNative();

    // Replaces whatever the clipboard held with the text alone.
    virtual void setText(const QString& text) = 0;
    virtual QString text() const = 0;
};
