#pragma once
#include "claudeapp/DockTiles.h"
#include "base/Later.h"
#include "claudeapp/view/SmallTile.h"

class SessionButtonState;

// A small tile that presses one of Claude's menu items; when Claude cannot take
// the press it beeps and shows its idle note for two seconds.
class SessionButton : public SmallTile {
    Q_OBJECT
public:
    explicit SessionButton(const DockTiles::Session& session, Later::Schedule schedule = {}, QWidget* parent = nullptr);

    const DockTiles::Session& session() const { return m_session; }
    SessionButtonState& state() const { return *m_state; }

private:
    void refresh();
    DockTiles::Session m_session;
    SessionButtonState* m_state;
};
