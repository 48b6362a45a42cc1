#include "platform/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {

class NativeClipboard final : public Clipboard {
public:
    void setText(const QString& text) override
    {
        if (QClipboard* c = QGuiApplication::clipboard()) {
            auto* data = new QMimeData;
            data->setText(text);
            c->setMimeData(data);
        }
    }

    QString text() const override
    {
        const QClipboard* c = QGuiApplication::clipboard();
        return c ? c->text() : QString();
    }
};

}  // namespace

std::unique_ptr<Clipboard> Clipboard::makeNative() { return std::make_unique<NativeClipboard>(); }
