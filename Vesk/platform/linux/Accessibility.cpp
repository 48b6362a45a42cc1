#include "platform/Accessibility.h"

namespace {

// Until the bridge to the desktop's accessibility bus is built, no other
// application's window can be read: callers fall back as they would for an
// application that is not running.
class NoAccessibility final : public Accessibility {
public:
    std::optional<Element> frontWindow(const QString&, int) override { return std::nullopt; }
    Role role(const Element&) override { return Role::other; }
    std::optional<QString> value(const Element&) override { return std::nullopt; }
    std::optional<QPointF> position(const Element&) override { return std::nullopt; }
    QList<Element> children(const Element&) override { return {}; }
};

}  // namespace

std::unique_ptr<Accessibility> Accessibility::makeNative()
{
    return std::make_unique<NoAccessibility>();
}
