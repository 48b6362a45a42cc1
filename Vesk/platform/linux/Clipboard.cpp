#include "platform/Clipboard.h"

#include "platform/linux/X11Clipboard.h"
#include "platform/linux/X11Connection.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {

// Without an X server: the toolkit's clipboard, which under the offscreen platform
// is this process's alone.
class QtClipboard final : public Clipboard {
public:
    QtClipboard()
    {
        if (QClipboard* c = QGuiApplication::clipboard())
            QObject::connect(c, &QClipboard::dataChanged, c, [this] { ++m_count; });
    }

    void setText(const QString& text) override { setContent(textContent(text)); }
    QString text() const override
    {
        const QClipboard* c = QGuiApplication::clipboard();
        return c ? c->text() : QString();
    }
    void setContent(const Content& content) override
    {
        QClipboard* c = QGuiApplication::clipboard();
        if (!c) return;
        auto* data = new QMimeData;
        for (const Format& f : content) data->setData(mime(f.type), f.bytes);
        const qint64 before = m_count;
        c->setMimeData(data);
        if (m_count == before) ++m_count;  // our write counts even where the toolkit says nothing
    }
    Content save() override
    {
        Content content;
        const QClipboard* c = QGuiApplication::clipboard();
        const QMimeData* data = c ? c->mimeData() : nullptr;
        if (!data) return content;
        for (const QString& type : data->formats()) content.append({type, data->data(type)});
        return content;
    }
    qint64 changeCount() const override { return m_count; }

private:
    // The X11 text names are the toolkit's text/plain.
    static QString mime(const QString& type)
    {
        if (type == QLatin1String("UTF8_STRING") || type == QLatin1String("TEXT") || type == QLatin1String("STRING"))
            return QStringLiteral("text/plain");
        return type;
    }

    qint64 m_count = 0;
};

}  // namespace

std::unique_ptr<Clipboard> Clipboard::makeNative()
{
    if (auto x11 = X11Connection::open()) return std::make_unique<X11Clipboard>(std::move(x11));
    return std::make_unique<QtClipboard>();
}
