#pragma once
#include "teamchat/TeamFlag.h"
#include "ui/Popover.h"

#include <QAbstractButton>
#include <QPointer>
#include <QStringList>
#include <functional>



// The apple style: the reactions as overlapping circles over a bubble's top
// corner. A click opens the list of them, each with "Remove".
class TapbackBadge : public QAbstractButton {
    Q_OBJECT
public:
    using Toggle = std::function<void(const QString&)>;
    static constexpr qreal circle = 28;
    static constexpr qreal overlap = 8;
    // The badge's width for `count` circles.
    static qreal widthFor(qsizetype count);

    explicit TapbackBadge(Toggle toggle, QWidget* parent = nullptr);
    const QStringList& list() const { return m_list; }
    void setList(const QStringList& list);
    TeamFlag& open() { return m_open; }
    Popover* listPopover() const { return m_popover; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showList(bool open);

    Toggle m_toggle;
    QStringList m_list;
    TeamFlag m_open;
    QPointer<Popover> m_popover;
};
