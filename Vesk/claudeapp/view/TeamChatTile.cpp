#include "claudeapp/view/TeamChatTile.h"

#include "app/Palette.h"
#include "claudeapp/DockFaces.h"
#include "teamchat/view/TeamChatWindow.h"

TeamChatTile::TeamChatTile(int unread, QWidget* parent)
    : DockTileButton(DockFaces::teamChatSymbol, Palette::system(Palette::System::blue), parent)
{
    setCaption(DockFaces::teamChatLabel);
    setUnread(unread);
    connect(this, &QAbstractButton::clicked, this, [] { TeamChat::toggle(); });
}

void TeamChatTile::setUnread(int unread)
{
    setMark(false, unread);
    setToolTip(DockFaces::teamChatTip(unread));
}
