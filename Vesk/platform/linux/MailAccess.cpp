#include "platform/MailAccess.h"

#include <QTimer>

namespace {

// No mail application on Linux takes scripted requests: the check never
// decides, and a request always fails without an answer of its own.
class LinuxMailAccess final : public MailAccess {
public:
    Answer check() override { return Answer::unknown; }

    void request(QObject* context, std::function<void(Answer)> done) override
    {
        QTimer::singleShot(0, context, [done = std::move(done)] { done(Answer::unknown); });
    }
};

}  // namespace

std::unique_ptr<MailAccess> MailAccess::makeNative() { return std::make_unique<LinuxMailAccess>(); }
