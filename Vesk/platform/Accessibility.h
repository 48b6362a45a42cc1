#pragma once
#include "platform/Service.h"

#include <QList>
#include <QPointF>
#include <QString>
#include <memory>
#include <optional>

// Other applications' windows as their accessibility trees: the front window of
// a running application, and for each element its role, value, position and
// children. A request that fails, or outlasts the time limit, reads as missing.
class Accessibility : public Service<Accessibility> {
public:
    static std::unique_ptr<Accessibility> makeNative();

    // One element of another application's tree; only meaningful to the service
    // that handed it out.
    struct Element {
        QString owner;  // the application's connection
        QString path;   // the element within it
        bool operator==(const Element&) const = default;
    };

    enum class Role { other, window, staticText };

    // The focused window of the running application with this identifier (such as
    // "com.anthropic.claudefordesktop"), else its first window; nothing when it
    // is not running or shows no window. Every request about elements of that
    // application then waits at most `timeoutMs`.
    virtual std::optional<Element> frontWindow(const QString& appId, int timeoutMs) = 0;
    virtual Role role(const Element& element) = 0;
    // The element's value when it is a text.
    virtual std::optional<QString> value(const Element& element) = 0;
    // The top-left corner in screen points, y downwards.
    virtual std::optional<QPointF> position(const Element& element) = 0;
    virtual QList<Element> children(const Element& element) = 0;
};
