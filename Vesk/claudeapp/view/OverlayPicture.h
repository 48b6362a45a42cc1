#pragma once
#include <QWidget>
#include <memory>

class Overlay;
class OverlayView;

// The expanded dock as a picture: a controller that shows nothing and times
// nothing, over the built-in lenses, expanded for this picture only, so the
// user's own dock stays as it was; its view at its ideal size.
class OverlayPicture : public QWidget {
    Q_OBJECT
public:
    OverlayPicture();
    ~OverlayPicture() override;

    static std::unique_ptr<OverlayPicture> picture();

    Overlay& overlay() const { return *m_overlay; }
    OverlayView* view() const { return m_view; }

private:
    std::unique_ptr<Overlay> m_overlay;
    OverlayView* m_view;
};
