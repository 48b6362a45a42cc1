#pragma once
#include "platform/Clipboard.h"

#include <QStringList>

// Stands in for the clipboard for the life of the object; keeps every text put on it.
class FakeClipboard final : public Clipboard {
public:
    FakeClipboard() { setForTesting(this); }
    ~FakeClipboard() override { setForTesting(nullptr); }

    void setText(const QString& text) override { m_texts << text; }
    QString text() override { return m_texts.isEmpty() ? QString() : m_texts.last(); }
    const QStringList& texts() const { return m_texts; }

private:
    QStringList m_texts;
};
