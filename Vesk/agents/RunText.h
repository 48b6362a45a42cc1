#pragma once
#include <QByteArray>
#include <QString>
#include <optional>

// A text each of tens of thousands of runs keeps, nearly always ASCII (the
// session it began, the one it resumes): kept as UTF-8, less than half of
// UTF-16's size, in the room of one string where std::optional<QString> takes
// a third more. Reads as std::optional<QString> does: absent is not empty.
class RunText {
public:
    RunText() = default;
    RunText(std::nullopt_t) {}
    RunText(const QString& text) : m_bytes(encode(text)) {}
    RunText(const std::optional<QString>& text) : m_bytes(text ? encode(*text) : QByteArray()) {}
    RunText(const char* text) : RunText(QString::fromUtf8(text)) {}

    // Bytes known to be UTF-8; kept as they are, shared with whoever else holds them.
    static RunText fromUtf8(const QByteArray& bytes)
    {
        RunText text;
        text.m_bytes = bytes.isNull() ? QByteArray("") : bytes;
        return text;
    }

    bool has_value() const { return !m_bytes.isNull(); }
    explicit operator bool() const { return has_value(); }
    QString operator*() const { return QString::fromUtf8(m_bytes); }
    QString value_or(const QString& other) const { return has_value() ? **this : other; }
    operator std::optional<QString>() const
    {
        if (!has_value()) return std::nullopt;
        return **this;
    }
    // For `text->isEmpty()`: the text, made for the call.
    struct Made {
        QString text;
        const QString* operator->() const { return &text; }
    };
    Made operator->() const { return {**this}; }

    const QByteArray& utf8() const { return m_bytes; }

    // QByteArray takes null and empty for equal; here absent and empty differ.
    friend bool operator==(const RunText& a, const RunText& b)
    {
        return a.has_value() == b.has_value() && a.m_bytes == b.m_bytes;
    }
    friend bool operator==(const RunText& a, const std::optional<QString>& b)
    {
        return b ? a.has_value() && *a == *b : !a.has_value();
    }
    friend bool operator==(const RunText& a, const QString& b) { return a.has_value() && *a == b; }
    friend bool operator==(const RunText& a, const char* b) { return a.has_value() && a.m_bytes == b; }

private:
    static QByteArray encode(const QString& text)
    {
        if (text.isEmpty()) return QByteArray("");  // not null: present and empty
        for (const QChar c : text)
            if (c.unicode() >= 0x80) {
                // The encoder makes room for the worst case; keep only what is used.
                QByteArray bytes = text.toUtf8();
                bytes.squeeze();
                return bytes;
            }
        return text.toLatin1();
    }

    QByteArray m_bytes;  // null when absent
};
