#pragma once
#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <cstring>
#include <new>
#include <optional>
#include <utility>

// A text each of tens of thousands of runs keeps: the session it began, the one
// it resumes. Sessions are UUIDs, kept as their 16 bytes in the object itself
// with no allocation of their own; any other text as UTF-8, less than half of
// UTF-16's size. Reads as std::optional<QString> does: absent is not empty.
class RunText {
public:
    RunText() = default;
    RunText(std::nullopt_t) {}
    RunText(const QString& text) { set(text); }
    RunText(const std::optional<QString>& text)
    {
        if (text) set(*text);
    }
    RunText(const char* text) : RunText(QString::fromUtf8(text)) {}

    // Bytes known to be UTF-8; kept as they are, shared with whoever else holds them.
    static RunText fromUtf8(const QByteArray& bytes)
    {
        RunText text;
        if (!text.setUuid(bytes)) text.setBytes(bytes.isNull() ? QByteArray("") : bytes);
        return text;
    }

    RunText(const RunText& other) { copyFrom(other); }
    RunText(RunText&& other) noexcept { moveFrom(std::move(other)); }
    RunText& operator=(const RunText& other)
    {
        if (this != &other) {
            clear();
            copyFrom(other);
        }
        return *this;
    }
    RunText& operator=(RunText&& other) noexcept
    {
        if (this != &other) {
            clear();
            moveFrom(std::move(other));
        }
        return *this;
    }
    ~RunText() { clear(); }

    bool has_value() const { return m_kind != Kind::absent; }
    explicit operator bool() const { return has_value(); }
    QString operator*() const { return QString::fromUtf8(utf8()); }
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

    // A UUID, kept in the object itself: no bytes to share with other runs.
    bool isUuid() const { return m_kind == Kind::uuid; }

    // The text's UTF-8; null when absent.
    QByteArray utf8() const
    {
        switch (m_kind) {
        case Kind::absent: return {};
        case Kind::bytes: return bytes();
        case Kind::uuid: break;
        }
        static const char hex[] = "0123456789abcdef";
        QByteArray out(36, Qt::Uninitialized);
        char* at = out.data();
        for (int i = 0; i < 16; ++i) {
            if (i == 4 || i == 6 || i == 8 || i == 10) *at++ = '-';
            *at++ = hex[m_uuid[i] >> 4];
            *at++ = hex[m_uuid[i] & 15];
        }
        return out;
    }

    // Absent and empty differ; the same text compares equal however it is kept,
    // as a UUID is always kept as one.
    friend bool operator==(const RunText& a, const RunText& b)
    {
        if (a.m_kind != b.m_kind) return false;
        switch (a.m_kind) {
        case Kind::absent: return true;
        case Kind::bytes: return a.bytes() == b.bytes();
        case Kind::uuid: return std::memcmp(a.m_uuid, b.m_uuid, sizeof a.m_uuid) == 0;
        }
        return false;
    }
    friend bool operator==(const RunText& a, const std::optional<QString>& b)
    {
        return b ? a.has_value() && *a == *b : !a.has_value();
    }
    friend bool operator==(const RunText& a, const QString& b) { return a.has_value() && *a == b; }
    friend bool operator==(const RunText& a, const char* b) { return a.has_value() && a.utf8() == b; }

private:
    enum class Kind : quint8 { absent, bytes, uuid };

    const QByteArray& bytes() const { return *std::launder(reinterpret_cast<const QByteArray*>(m_storage)); }
    void setBytes(QByteArray bytes)
    {
        new (m_storage) QByteArray(std::move(bytes));
        m_kind = Kind::bytes;
    }

    // A UUID as session ids are written: 8-4-4-4-12 lowercase hexadecimal digits.
    bool setUuid(QByteArrayView text)
    {
        if (text.size() != 36) return false;
        quint8 raw[16];
        int n = 0;
        for (qsizetype i = 0; i < 36; ++i) {
            const char c = text[i];
            if (i == 8 || i == 13 || i == 18 || i == 23) {
                if (c != '-') return false;
                continue;
            }
            int v;
            if (c >= '0' && c <= '9') v = c - '0';
            else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
            else return false;
            raw[n / 2] = quint8(n % 2 ? (raw[n / 2] << 4) | v : v);
            ++n;
        }
        std::memcpy(m_uuid, raw, sizeof raw);
        m_kind = Kind::uuid;
        return true;
    }

    void set(const QString& text)
    {
        if (text.isEmpty()) {
            setBytes(QByteArray(""));  // not null: present and empty
            return;
        }
        for (const QChar c : text)
            if (c.unicode() >= 0x80) {
                // The encoder makes room for the worst case; keep only what is used.
                QByteArray bytes = text.toUtf8();
                bytes.squeeze();
                setBytes(std::move(bytes));
                return;
            }
        const QByteArray latin = text.toLatin1();
        if (!setUuid(latin)) setBytes(latin);
    }

    void clear()
    {
        if (m_kind == Kind::bytes) std::launder(reinterpret_cast<QByteArray*>(m_storage))->~QByteArray();
        m_kind = Kind::absent;
    }
    void copyFrom(const RunText& other)
    {
        if (other.m_kind == Kind::bytes) setBytes(other.bytes());
        else if (other.m_kind == Kind::uuid) std::memcpy(m_uuid, other.m_uuid, sizeof m_uuid);
        m_kind = other.m_kind;
    }
    void moveFrom(RunText&& other)
    {
        if (other.m_kind != Kind::bytes) {
            copyFrom(other);
            return;
        }
        setBytes(std::move(*std::launder(reinterpret_cast<QByteArray*>(other.m_storage))));
        other.clear();
    }

    union {
        alignas(QByteArray) unsigned char m_storage[sizeof(QByteArray)];
        quint8 m_uuid[16];
    };
    Kind m_kind = Kind::absent;
};
