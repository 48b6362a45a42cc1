#include "claudeapp/view/TeamChatTile.h"

#include "app/Palette.h"
#include "claudeapp/DockFaces.h"
#include "app/Navigation.h"

TeamChatTile::TeamChatTile(int unread, QWidget* parent)
    : DockTileButton(DockFaces::teamChatSymbol, Palette::system(Palette::System::blue), parent)
{
    setCaption(DockFaces::teamChatLabel);
    setUnread(unread);
    connect(this, &QAbstractButton::clicked, this, [] { Navigation::shared().toggleTeamChat(); });
}

void TeamChatTile::setUnread(int unread)
{
    setMark(false, unread);
    setToolTip(DockFaces::teamChatTip(unread));
}
