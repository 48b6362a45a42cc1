#pragma once
#include "platform/Clipboard.h"

// Stands in for the clipboard for the life of the object.
class FakeClipboard final : public Clipboard {
public:
    FakeClipboard() { setForTesting(this); }
    ~FakeClipboard() override { setForTesting(nullptr); }

    int writes = 0;
    void setText(const QString& text) override
    {
        m_text = text;
        ++writes;
    }
    QString text() const override { return m_text; }

private:
    QString m_text;
};
