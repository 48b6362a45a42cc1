#pragma once
#include <QByteArray>
#include <QWidget>

class EnhanceModel;
class EnhanceView;

// The Enhance panel: one floating window titled "Enhance" around the view of
// the shared model, made at the first opening, centred then, and only hidden
// when closed, so its contents wait for the next opening.
class EnhanceWindow : public QWidget {
    Q_OBJECT
public:
    explicit EnhanceWindow(EnhanceModel& model);
    EnhanceView* view() const { return m_view; }

    static constexpr QSize kSize{820, 520};

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    EnhanceModel& m_model;
    EnhanceView* m_view;
};

namespace Enhance {

// Shows the panel (made the first time), brings it forward and readies a warm
// engine process for the next rewrite.
void open();
// The window once made; nothing before.
EnhanceWindow* window();
// Shown on screen: captures go to the panel meanwhile.
bool visible();
// A capture taken while the panel shows: attached, and the panel comes
// forward without taking the keyboard.
void attachCapture(const QByteArray& png);
// The view's Send: hides the window, then sends the shared model; the window
// comes back, with what it held, when the words did not land.
void send();
// The view's Copy.
void copy();

}  // namespace Enhance
