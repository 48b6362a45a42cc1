#include "ui/WindowRole.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace WindowRole {
namespace {

// A window whose nearest Qt class is QWidget itself: Qt's own classes answer for theirs.
bool plainWindow(QObject* object)
{
    if (!object->isWidgetType() || !static_cast<QWidget*>(object)->isWindow()) return false;
    for (const QMetaObject* m = object->metaObject(); m; m = m->superClass()) {
        const char* name = m->className();
        if (name[0] == 'Q' && name[1] >= 'A' && name[1] <= 'Z') return qstrcmp(name, "QWidget") == 0;
    }
    return false;
}

QAccessibleInterface* windowFactory(const QString& key, QObject* object)
{
    // Asked for each class from the most derived up: answer the first, for the object's own.
    if (key != QLatin1String(object->metaObject()->className()) || !plainWindow(object)) return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
}

}  // namespace

void install()
{
    static const bool done = [] {
        QAccessible::installFactory(windowFactory);
        return true;
    }();
    (void)done;
}

}  // namespace WindowRole
