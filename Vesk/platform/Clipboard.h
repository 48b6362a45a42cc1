#pragma once
#include "platform/Service.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

// The desktop's clipboard: plain text, every format as bytes to save and put
// back, and a counter that moves on every change, ours included. Reading what
// another program holds is bounded in time: an owner that does not answer reads
// as an empty clipboard. Main thread only.
class Clipboard : public Service<Clipboard> {
public:
    // One format: its type as the desktop names it ("image/png", "text/uri-list",
    // "x-special/gnome-copied-files", "UTF8_STRING" …) and its bytes.
    struct Format {
        QString type;
        QByteArray bytes;
        bool operator==(const Format& o) const { return type == o.type && bytes == o.bytes; }
    };
    using Content = QList<Format>;

    static std::unique_ptr<Clipboard> makeNative();

    // Replaces whatever the clipboard held with the text alone.
    virtual void setText(const QString& text) = 0;
    virtual QString text() const = 0;
    // Replaces whatever the clipboard held with exactly these formats.
    virtual void setContent(const Content& content) = 0;
    // Every format the clipboard holds now, each with its bytes; empty when it holds nothing.
    virtual Content save() = 0;
    // Moves on every change of the desktop's clipboard.
    virtual qint64 changeCount() const = 0;
    // How many times other programs have read the data we put there (our own reads
    // never count); none where that cannot be seen.
    virtual std::optional<qint64> readsByOthers() { return std::nullopt; }

    void restore(const Content& saved) { setContent(saved); }

    // The formats of a text: the desktop's text types, all with the same words.
    static Content textContent(const QString& text);
    // The text of a content, from the first text type it holds.
    static QString textOf(const Content& content);
};

inline Clipboard::Content Clipboard::textContent(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    return {{QStringLiteral("UTF8_STRING"), utf8},
            {QStringLiteral("text/plain;charset=utf-8"), utf8},
            {QStringLiteral("STRING"), text.toLatin1()},
            {QStringLiteral("TEXT"), utf8}};
}

inline QString Clipboard::textOf(const Content& content)
{
    for (const char* type : {"UTF8_STRING", "text/plain;charset=utf-8", "text/plain"})
        for (const Format& f : content)
            if (f.type == QLatin1String(type)) return QString::fromUtf8(f.bytes);
    for (const Format& f : content)
        if (f.type == QLatin1String("STRING")) return QString::fromLatin1(f.bytes);
    return {};
}
