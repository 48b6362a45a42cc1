#pragma once
#include "platform/Service.h"

#include <QObject>
#include <functional>
#include <memory>

// Whether this program may drive the mail application. Linux has no mail
// application to script, so the check never decides and a request never gets through.
class MailAccess : public Service<MailAccess> {
public:
    enum class Answer { allowed, denied, unknown };

    static std::unique_ptr<MailAccess> makeNative();

    // Asks without asking the user; unknown when the answer is neither.
    virtual Answer check() = 0;
    // Runs a small read-only request against the mail application off the main
    // thread, so the user can be asked; `done` runs once, later, on the thread of
    // `context`: allowed when it ran, denied when refused, unknown on any other failure.
    virtual void request(QObject* context, std::function<void(Answer)> done) = 0;
};
