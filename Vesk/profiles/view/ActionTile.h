#pragma once
#include "profiles/ProfileTile.h"
#include "ui/Symbol.h"

#include <QAbstractButton>
#include <QList>

// A large tile of a profile's or card's action row: the symbol above the title,
// both in the accent colour, on the card fill. Tiles share the row's width.
class ActionTile : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int tileHeight = 58;

    explicit ActionTile(const ProfileTile& tile, QWidget* parent = nullptr);
    // The tiles side by side, 8 apart; an empty list gives an empty row.
    static QWidget* row(const QList<ProfileTile>& tiles, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The title's lines as drawn at the tile's width: one when it fits, else broken
    // between words onto a second, which is cut with an ellipsis only if still too long.
    QStringList titleLines() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Symbol m_symbol;
};
