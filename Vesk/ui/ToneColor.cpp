#include "ui/ToneColor.h"

#include <QEvent>
#include <QObject>
#include <QWidget>

namespace ToneColor {
namespace {

class Follower final : public QObject {
public:
    Follower(QWidget* widget, Pick pick, QPalette::ColorRole role)
        : QObject(widget), m_widget(widget), m_pick(std::move(pick)), m_role(role)
    {
        widget->installEventFilter(this);
        apply();
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange) apply();
        return false;
    }

private:
    void apply()
    {
        QPalette pal = m_widget->palette();
        const QColor colour = m_pick(Palette::tone(pal), pal);
        if (pal.color(m_role) == colour) return;
        pal.setColor(m_role, colour);
        m_widget->setPalette(pal);
    }

    QWidget* m_widget;
    Pick m_pick;
    QPalette::ColorRole m_role;
};

}  // namespace

void follow(QWidget* widget, Pick pick, QPalette::ColorRole role)
{
    new Follower(widget, std::move(pick), role);
}

Pick secondary(float opacity)
{
    return [opacity](Palette::Tone tone, const QPalette&) {
        QColor c = Palette::secondary(tone);
        c.setAlphaF(opacity);
        return c;
    };
}

Pick link()
{
    return [](Palette::Tone, const QPalette& inherited) { return inherited.color(QPalette::Link); };
}

}  // namespace ToneColor
