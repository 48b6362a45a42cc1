#pragma once
#include "ui/Symbol.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

class QLabel;
class QVBoxLayout;

// Wrapping text in the secondary colour that follows the appearance; a pixel
// size other than 0 sets the font's.
QLabel* hubSecondary(const QString& text, int pixelSize = 0);

// A titled section card of the hub's pages: the title above its content on the
// card fill, corners rounded by 12 points.
class HubCard : public QWidget {
    Q_OBJECT
public:
    explicit HubCard(const QString& title, QWidget* parent = nullptr);

    QVBoxLayout* content() const { return m_content; }
    // Removes every line of the content.
    void clear();
    // One line per (label, value) pair, a divider inset at the leading edge
    // before every line but the first; the label in a fixed column.
    void setRows(const QList<QPair<QString, QString>>& rows, int labelWidth = 110);
    // A line of secondary text with the card's inset.
    QLabel* addNote(const QString& text, qreal scale = 1.0);
    void addDivider();
    QString title() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_title;
    QVBoxLayout* m_content;
};

// A 72 × 50 tile of the header: a symbol above a caption, in the accent colour.
class HubTileButton : public QWidget {
    Q_OBJECT
public:
    HubTileButton(const QString& symbol, const QString& label, QWidget* parent = nullptr);
    QString label() const { return m_label; }

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Symbol m_symbol;
    QString m_label;
};
