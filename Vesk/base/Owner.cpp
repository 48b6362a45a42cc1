#include "base/Owner.h"

#include <algorithm>

namespace {
std::atomic<Owner*> innermost{nullptr};
}  // namespace

std::atomic<std::size_t>& Owner::nextSlot()
{
    static std::atomic<std::size_t> next{0};
    return next;
}

Owner::Owner() : m_previous(innermost.exchange(this)) {}

Owner::~Owner()
{
    clear();
    innermost.store(m_previous);
}

Owner& Owner::current()
{
    if (Owner* owner = innermost.load()) return *owner;
    // Never destroyed: objects made before any owner or after the last one went
    // may still be reached from handlers that run at exit.
    static Owner* const fallback = [] {
        auto* made = new Owner;
        innermost.store(made->m_previous);
        made->m_previous = nullptr;
        return made;
    }();
    return *fallback;
}

void Owner::clear()
{
    for (;;) {
        Made last;
        {
            std::lock_guard lock(m_lock);
            if (m_made.empty()) return;
            last = m_made.back();
        }
        // Outside the lock: a destructor may ask this owner for another object. While
        // it runs, asking for the dying object still answers it, as its members would.
        last.destroy(last.object);
        std::lock_guard lock(m_lock);
        m_made.erase(std::find_if(m_made.begin(), m_made.end(), [&](const Made& m) { return m.object == last.object; }));
        m_bySlot[last.slot] = nullptr;
    }
}

std::size_t Owner::size()
{
    std::lock_guard lock(m_lock);
    return m_made.size();
}
