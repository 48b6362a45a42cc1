#pragma once
#include "teamchat/TeamFlag.h"
#include "ui/Popover.h"
#include "teamchat/TeamReactionStyle.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>

class QHBoxLayout;
class QAbstractButton;


// The slack and discord styles: a row of pills under the message, one per
// reaction, then a button that opens the quick bar.
class PillReactions : public QWidget {
    Q_OBJECT
public:
    using Toggle = std::function<void(const QString&)>;
    static QString pillHelp(const QString& emoji);

    PillReactions(TeamReactionStyle style, Toggle toggle, QWidget* parent = nullptr);

    const QStringList& list() const { return m_list; }
    void setList(const QStringList& list);
    void setStyle(TeamReactionStyle style);
    TeamFlag& picking() { return m_picking; }
    QAbstractButton* addButton() const { return m_add; }
    // The open quick bar, while it is open.
    Popover* quickBar() const { return m_bar; }

private:
    void showBar(bool open);
    void rebuild();

    TeamReactionStyle m_style;
    Toggle m_toggle;
    QStringList m_list;
    TeamFlag m_picking;
    QHBoxLayout* m_row;
    QAbstractButton* m_add;
    QPointer<Popover> m_bar;
};
