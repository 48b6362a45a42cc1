#pragma once
#include "platform/PermissionProbe.h"

#include <QList>
#include <optional>
#include <utility>

// Stands in for the desktop's permissions for the life of the object: the test
// sets each answer and reads what was asked for.
class FakePermissionProbe final : public PermissionProbe {
public:
    FakePermissionProbe() { setForTesting(this); }
    ~FakePermissionProbe() override { setForTesting(nullptr); }

    bool accessibility() override { return m_accessibility; }
    bool screenCapture() override { return m_screen; }
    bool inputMonitoring() override { return m_input; }
    bool announcesChanges() const override { return m_announcing; }
    bool answering() const override { return m_onItsWay.has_value(); }

    void requestAccessibility() override { ++m_accessibilityRequests; }
    bool openSettings(Pane pane) override
    {
        m_opened.append(pane);
        return true;
    }
    void relaunchAfterExit() override { ++m_relaunches; }

    // Changes an answer as the desktop would, without telling anyone.
    void setAccessibility(bool on) { m_accessibility = on; }
    void setScreen(bool on) { m_screen = on; }
    void setInput(bool on) { m_input = on; }
    // As a desktop that tells of every change (announceAccessibility) rather than one polled.
    void setAnnouncing(bool on) { m_announcing = on; }
    // Changes an answer and announces it, as an asynchronous answer does.
    void announceAccessibility(bool on)
    {
        m_accessibility = on;
        Q_EMIT changed();
    }

    // A question out whose answer, `on`, comes only with answer(), as on a busy
    // desktop: until then accessibility() gives the answer before it.
    void answerLater(bool on) { m_onItsWay = on; }
    void answer()
    {
        const bool on = *std::exchange(m_onItsWay, std::nullopt);
        if (on != m_accessibility) announceAccessibility(on);
        Q_EMIT answered();
    }

    int accessibilityRequests() const { return m_accessibilityRequests; }
    const QList<Pane>& opened() const { return m_opened; }
    int relaunches() const { return m_relaunches; }

private:
    bool m_accessibility = false;
    bool m_screen = false;
    bool m_input = false;
    bool m_announcing = false;
    std::optional<bool> m_onItsWay;
    int m_accessibilityRequests = 0;
    QList<Pane> m_opened;
    int m_relaunches = 0;
};
