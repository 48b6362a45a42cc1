#include "platform/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {

class SystemClipboard final : public Clipboard {
public:
    void setText(const QString& text) override
    {
        QClipboard* board = QGuiApplication::clipboard();
        if (!board) return;
        board->clear();
        auto* data = new QMimeData;  // the clipboard owns it
        data->setText(text);
        board->setMimeData(data);
    }
    QString text() override
    {
        QClipboard* board = QGuiApplication::clipboard();
        return board ? board->text() : QString();
    }
};

}  // namespace

std::unique_ptr<Clipboard> Clipboard::makeNative()
{
    return std::make_unique<SystemClipboard>();
}
