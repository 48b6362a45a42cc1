#pragma once
#include <QFrame>

// A frameless pop-up anchored to a widget: it closes on a click outside or
// Esc, tells its owner through closed(), and deletes itself once hidden.
class Popover : public QFrame {
    Q_OBJECT
public:
    enum class Edge { below, above };
    explicit Popover(QWidget* owner);

    // Shows the pop-over centred under (or over) the anchor, kept on its screen.
    void showAt(QWidget* anchor, Edge edge);

Q_SIGNALS:
    void closed();

protected:
    void hideEvent(QHideEvent* event) override;
};
