#include "ui/PaletteFollow.h"

#include "app/Palette.h"
#include "ui/Symbols.h"
#include "ui/ToneColor.h"

#include <QAbstractButton>
#include <QEvent>
#include <QLabel>

namespace PaletteFollow {
namespace {

class Follower : public QObject {
public:
    Follower(QWidget* widget, std::function<void()> apply) : QObject(widget), m_apply(std::move(apply)) {}

    bool eventFilter(QObject*, QEvent* event) override
    {
        // A new parent can mean a new inherited palette without a change event of our own.
        const bool changed = event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange;
        if (changed && !m_busy) {
            // Our own palette writes change the palette too: once is enough.
            m_busy = true;
            m_apply();
            m_busy = false;
        }
        return false;
    }

private:
    std::function<void()> m_apply;
    bool m_busy = false;
};

}  // namespace

void follow(QWidget* widget, std::function<void()> apply)
{
    apply();
    widget->installEventFilter(new Follower(widget, std::move(apply)));
}

void secondary(QWidget* widget)
{
    ToneColor::follow(widget, ToneColor::secondary());
}

void icon(QAbstractButton* button, const QString& symbol, int size, std::function<bool()> accent)
{
    Symbols::prepare(symbol);
    follow(button, [button, symbol, size, accent] {
        const bool on = accent && accent();
        const QColor colour = on ? button->palette().color(QPalette::Highlight) : Palette::secondary(Palette::tone(button->palette()));
        button->setIcon(Symbols::icon(symbol, colour, size));
    });
}

void icon(QLabel* label, const QString& symbol, int size)
{
    Symbols::prepare(symbol);
    follow(label, [label, symbol, size] {
        label->setPixmap(Symbols::icon(symbol, Palette::secondary(Palette::tone(label->palette())), size).pixmap(size, size));
    });
}

}  // namespace PaletteFollow
