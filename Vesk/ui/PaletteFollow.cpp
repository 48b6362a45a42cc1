#include "ui/PaletteFollow.h"

#include "app/Palette.h"
#include "ui/Symbols.h"
#include "ui/ToneColor.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QStyle>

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

// A widget's new palette passes to its children, but not to a child with a style sheet
// of its own, which keeps the palette it was polished with: such a child is polished
// again, and so takes the new colours (and passes them on in turn). One not polished
// yet takes them when it is.
class StyleSheetRepolisher : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::PaletteChange || !watched->isWidgetType()) return false;
        for (QObject* child : watched->children()) {
            if (!child->isWidgetType()) continue;
            auto* w = static_cast<QWidget*>(child);
            if (w->styleSheet().isEmpty() || !w->testAttribute(Qt::WA_WState_Polished)) continue;
            w->style()->unpolish(w);
            w->style()->polish(w);
        }
        return false;
    }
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

void styleSheetsFollowTheApp()
{
    static StyleSheetRepolisher* installed = nullptr;
    if (installed || !qApp) return;
    installed = new StyleSheetRepolisher(qApp);
    qApp->installEventFilter(installed);
}

}  // namespace PaletteFollow
