#pragma once
#include <QFont>
#include <QPalette>
#include <QRect>
#include <QString>

class QPainter;

// The header of one custom folder's section: its open or closed mark, the
// folder symbol, the name and the number of sessions the section lists, on the
// accent colour at 25 % while a drag is over it. Its menu is
// HistoryMenus::folderHeader; drops on it go to SessionsList::drop.
namespace FolderHeader {

struct Look {
    QString name;
    int count = 0;
    bool collapsed = false;
    bool dropTarget = false;
};

void paint(QPainter* painter, const QRect& rect, const QPalette& palette, const QFont& font, const Look& look);

}  // namespace FolderHeader
