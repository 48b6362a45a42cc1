#pragma once
#include <atomic>
#include <cstddef>
#include <mutex>
#include <vector>

// Holds the process's long-lived objects (the settings, the store, the models, the
// voice): each is made on first use through `Owner::current().get<T>(make)`, and
// they are destroyed newest first when their owner goes or is cleared, so nothing
// outlives what it was made from. The launcher holds one for the application's life,
// so they go while QApplication still lives; a test makes its own to start afresh.
// With no owner alive, objects go to a process-wide one that is never destroyed.
class Owner {
public:
    Owner();   // becomes the current owner until it goes
    ~Owner();  // clears, then gives way to the owner it replaced
    Owner(const Owner&) = delete;
    Owner& operator=(const Owner&) = delete;

    static Owner& current();

    // The object of type T, made with `make()` (answering a T* it hands over) when
    // this owner has none. `make` may itself get other objects; those are made
    // first, so they are destroyed after T.
    template <class T, class Make>
    T& get(Make make)
    {
        const std::size_t slot = slotOf<T>();
        std::lock_guard lock(m_lock);
        if (slot < m_bySlot.size() && m_bySlot[slot]) return *static_cast<T*>(m_bySlot[slot]);
        T* made = make();
        if (m_bySlot.size() <= slot) m_bySlot.resize(slot + 1, nullptr);
        m_bySlot[slot] = made;
        m_made.push_back({slot, made, [](void* object) { delete static_cast<T*>(object); }});
        return *made;
    }

    // The object of type T if this owner made one.
    template <class T>
    T* find()
    {
        const std::size_t slot = slotOf<T>();
        std::lock_guard lock(m_lock);
        return slot < m_bySlot.size() ? static_cast<T*>(m_bySlot[slot]) : nullptr;
    }

    // Destroys every object, newest first. One that a destructor asks for again is
    // made anew and destroyed in turn.
    void clear();
    std::size_t size();

private:
    struct Made {
        std::size_t slot;
        void* object;
        void (*destroy)(void*);
    };

    template <class T>
    static std::size_t slotOf()
    {
        static const std::size_t slot = nextSlot().fetch_add(1);
        return slot;
    }
    static std::atomic<std::size_t>& nextSlot();

    std::recursive_mutex m_lock;  // making one object may get another
    std::vector<void*> m_bySlot;
    std::vector<Made> m_made;     // oldest first
    Owner* m_previous = nullptr;
};
