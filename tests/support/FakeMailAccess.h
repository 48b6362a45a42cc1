#pragma once
#include "platform/MailAccess.h"

#include <QList>
#include <QPointer>
#include <utility>

// Stands in for the mail application's permission for the life of the object:
// the test sets what a check answers and finishes requests when it likes.
class FakeMailAccess final : public MailAccess {
public:
    FakeMailAccess() { setForTesting(this); }
    ~FakeMailAccess() override { setForTesting(nullptr); }

    Answer checked = Answer::unknown;
    int checks = 0;

    Answer check() override
    {
        ++checks;
        return checked;
    }
    void request(QObject* context, std::function<void(Answer)> done) override
    {
        m_pending.append({QPointer<QObject>(context), std::move(done)});
    }

    int pending() const { return int(m_pending.size()); }
    void finish(Answer answer, int index = 0)
    {
        auto [context, done] = m_pending.takeAt(index);
        if (context) done(answer);
    }

private:
    QList<std::pair<QPointer<QObject>, std::function<void(Answer)>>> m_pending;
};
