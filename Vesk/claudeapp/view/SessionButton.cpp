#include "claudeapp/view/SessionButton.h"

#include "claudeapp/DockActions.h"
#include "claudeapp/SessionButtonState.h"

SessionButton::SessionButton(const DockTiles::Session& session, Later::Schedule schedule, QWidget* parent)
    : SmallTile(parent), m_session(session), m_state(new SessionButtonState(std::move(schedule), this))
{
    setToolTip(DockTiles::sessionTip(session));
    connect(m_state, &SessionButtonState::noteChanged, this, &SessionButton::refresh);
    connect(this, &QAbstractButton::clicked, this, [this] { DockActions::pressSession(m_session, *m_state); });
    refresh();
}

void SessionButton::refresh()
{
    const DockTiles::SessionFace face = DockTiles::sessionFace(m_session, m_state->note());
    std::optional<QColor> tint;
    if (face.tile && m_session.tint) tint = Palette::system(*m_session.tint);
    setFace(face.symbol, tint, face.text);
}
