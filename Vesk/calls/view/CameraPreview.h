#pragma once
#include <QTimer>
#include <QWidget>

// The camera's latest frame, mirrored so the user sees themselves as in a
// mirror, filling the view in a 10-point rounded clip. Snapshots are not mirrored.
class CameraPreview : public QWidget {
    Q_OBJECT
public:
    explicit CameraPreview(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTimer m_frames;
};
