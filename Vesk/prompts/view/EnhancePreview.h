#pragma once
#include <QImage>
#include <QUuid>
#include <QWidget>
#include <optional>

class EnhanceModel;

// The enlarged picture laid over the whole panel while the model's `expanded`
// names a shot in its list: the picture fitted inside a 40-point margin, its
// label and the closing hint on a dark backdrop. A click anywhere or Esc closes it.
class EnhancePreview : public QWidget {
    Q_OBJECT
public:
    explicit EnhancePreview(EnhanceModel& model, QWidget* parent = nullptr);
    // Shows, hides and fills itself from the model.
    void refresh();
    QString label() const { return m_label; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    EnhanceModel& m_model;
    std::optional<QUuid> m_shown;
    QImage m_picture;
    QString m_label;
};
