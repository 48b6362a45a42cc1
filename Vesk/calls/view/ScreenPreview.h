#pragma once
#include <QWidget>

class ScreenShare;

// The shared screen's latest thumbnail filling the view, or, before the first
// one, what is being shared.
class ScreenPreview : public QWidget {
    Q_OBJECT
public:
    explicit ScreenPreview(ScreenShare& share, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ScreenShare& m_share;
};
