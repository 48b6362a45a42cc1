#include "ui/ThinScrollers.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyleFactory>

namespace {

class ThinStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_ScrollBar_Transient) return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// For single scroll areas: follows the application's style, keeps for the process.
QStyle* sharedThinStyle()
{
    static QStyle* style = [] {
        auto* s = new ThinStyle();
        s->setParent(qApp);
        return s;
    }();
    return style;
}

}  // namespace

namespace ThinScrollers {

bool isThin(const QStyle* style)
{
    return style && style->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, nullptr) != 0;
}

void install()
{
    if (isThin(QApplication::style())) return;
    QStyle* base = QStyleFactory::create(QApplication::style()->name());
    QApplication::setStyle(new ThinStyle(base));
}

void apply(QWidget* widget)
{
    if (!widget) return;
    QList<QAbstractScrollArea*> areas = widget->findChildren<QAbstractScrollArea*>();
    if (auto* self = qobject_cast<QAbstractScrollArea*>(widget)) areas.prepend(self);
    // A widget's style reaches none of its children: the area lays the bars over
    // its content, each bar fades by its own.
    for (QAbstractScrollArea* area : areas)
        for (QWidget* w : {static_cast<QWidget*>(area), static_cast<QWidget*>(area->verticalScrollBar()),
                           static_cast<QWidget*>(area->horizontalScrollBar())})
            if (!isThin(w->style())) w->setStyle(sharedThinStyle());
}

}  // namespace ThinScrollers
