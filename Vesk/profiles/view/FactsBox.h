#pragma once
#include <QList>
#include <QString>
#include <QWidget>

// Rows of facts on the card fill: each value (selectable, wrapping) above its
// caption, a divider inset 14 before every row but the first, and a copy button
// on the rows offered for copying.
class FactsBox : public QWidget {
    Q_OBJECT
public:
    struct Fact {
        QString value;
        QString label;
        bool copy = false;
    };
    explicit FactsBox(const QList<Fact>& facts, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
