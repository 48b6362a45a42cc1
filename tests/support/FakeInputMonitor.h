#pragma once
#include "platform/InputMonitor.h"

// Stands in for the input monitor for the life of the object: the test
// says which keys are held, and the change goes out as the desktop's would.
class FakeInputMonitor final : public InputMonitor {
public:
    explicit FakeInputMonitor(Reach offered = Reach::global) : m_offered(offered) { setForTesting(this); }
    ~FakeInputMonitor() override { setForTesting(nullptr); }

    int starts = 0;

    // Holds exactly these keys now (a release is holding fewer).
    void hold(unsigned keys, bool rightSuper = false)
    {
        const Held now{keys, rightSuper};
        if (now == m_held) return;
        m_held = now;
        if (m_reach == Reach::none) return;
        Q_EMIT changed(now);
        Q_EMIT flagsChanged(flagsOf(now.keys));
    }
    // A key goes down with the modifiers held now; `withheld`: while the keyboard is
    // held; `ours`: sent by this program.
    void type(quint32 keysym, const QString& text, bool withheld = false, bool ours = false)
    {
        if (m_reach == Reach::none) return;
        Q_EMIT keyDown(KeyDown{keysym, text, flagsOf(m_held.keys), withheld, ours});
    }
    void click(QPoint at)
    {
        if (m_reach != Reach::none) Q_EMIT leftButton(at);
    }
    // The left button comes up here, wherever the window system delivered it.
    void letGo(QPoint at)
    {
        if (m_reach != Reach::none) Q_EMIT leftButtonUp(at);
    }
    void releaseAll() { hold(0); }

    Reach start() override
    {
        ++starts;
        m_reach = m_offered;
        return m_reach;
    }
    Reach reach() const override { return m_reach; }
    Held held() const override { return m_held; }

private:
    Reach m_offered;
    Reach m_reach = Reach::none;
    Held m_held;
};
