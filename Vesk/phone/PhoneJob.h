#pragma once
#include <QString>
#include <coroutine>
#include <memory>
#include <utility>
#include <vector>

// A background job of a call, seen from the flows that queue behind it: any
// number of them may wait for it, before or after it ends, and each gets its
// text. Copies share one job. The job's own flow must finish it on every path,
// or those behind it wait for ever.
class PhoneJob {
    struct State {
        bool done = false;
        QString text;
        std::vector<std::coroutine_handle<>> waiting;
    };

public:
    bool done() const { return m_state->done; }

    // Ends the job and resumes every flow waiting for it, in the order they came.
    void finish(const QString& text = {}) const
    {
        if (m_state->done) return;
        m_state->done = true;
        m_state->text = text;
        const std::vector<std::coroutine_handle<>> waiting = std::exchange(m_state->waiting, {});
        for (const std::coroutine_handle<> flow : waiting) flow.resume();
    }

    struct Awaiter {
        std::shared_ptr<State> state;
        bool await_ready() const noexcept { return state->done; }
        void await_suspend(std::coroutine_handle<> flow) const { state->waiting.push_back(flow); }
        QString await_resume() const { return state->text; }
    };
    Awaiter operator co_await() const { return Awaiter{m_state}; }

private:
    std::shared_ptr<State> m_state = std::make_shared<State>();
};
