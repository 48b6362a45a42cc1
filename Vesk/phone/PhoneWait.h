#pragma once
#include "base/Later.h"

#include <coroutine>
#include <memory>

// `co_await PhoneWait{schedule, ms}`: the flow goes on `ms` later, on the
// schedule's clock (a fake one in tests). The timer belongs to the waiting
// flow's frame, so it lives exactly as long as the wait.
struct PhoneWait {
    const Later::Schedule& schedule;
    int ms;
    std::unique_ptr<QObject> timer;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> flow) { timer = schedule(ms, [flow] { flow.resume(); }); }
    void await_resume() noexcept {}
};
