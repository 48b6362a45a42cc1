#pragma once
#include "platform/Clipboard.h"

// Stands in for the clipboard for the life of the object.
class FakeClipboard final : public Clipboard {
public:
    FakeClipboard() { setForTesting(this); }
    ~FakeClipboard() override { setForTesting(nullptr); }

    int writes = 0;
    void setText(const QString& text) override { setContent(textContent(text)); }
    QString text() const override { return textOf(m_content); }
    void setContent(const Content& content) override
    {
        m_content = content;
        ++writes;
        ++m_count;
    }
    Content save() override { return m_content; }
    qint64 changeCount() const override { return m_count; }
    // Reads of what we put there by other programs; none: they cannot be seen.
    std::optional<qint64> reads;
    std::optional<qint64> readsByOthers() override { return reads; }

    // Another program copies: the content changes and the counter moves, with no write of ours.
    void copiedElsewhere(const Content& content)
    {
        m_content = content;
        ++m_count;
    }
    void copiedElsewhere(const QString& text) { copiedElsewhere(textContent(text)); }

private:
    Content m_content;
    qint64 m_count = 0;
};
