#pragma once
#include "prompts/EnhanceShot.h"

#include <QHash>
#include <QImage>
#include <QUuid>
#include <QWidget>

class EnhanceField;
class EnhanceModel;
class QLabel;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

// One picture's thumbnail: cropped to fill 120 × 80, its number badge, and the
// magnifier veil while the pointer is over it. A click shows it big.
class EnhanceThumb : public QWidget {
    Q_OBJECT
public:
    EnhanceThumb(EnhanceModel& model, const EnhanceShot& shot, QWidget* parent = nullptr);
    void setNumber(int n);
    int number() const { return m_n; }
    static constexpr QSize kSize{120, 80};

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    EnhanceModel& m_model;
    QUuid m_id;
    QImage m_picture;
    int m_n = 0;
};

// One row of the list: thumbnail, note editor and remove button.
class EnhanceRow : public QWidget {
    Q_OBJECT
public:
    EnhanceRow(EnhanceModel& model, const EnhanceShot& shot, QWidget* parent = nullptr);
    // Follows the shot's place and note.
    void follow(const EnhanceShot& shot, int n);
    EnhanceThumb* thumb() const { return m_thumb; }
    EnhanceField* note() const { return m_note; }
    QToolButton* removeButton() const { return m_remove; }

private:
    EnhanceModel& m_model;
    QUuid m_id;
    EnhanceThumb* m_thumb;
    EnhanceField* m_note;
    QToolButton* m_remove;
};

// The pictures area: the hint while there are none, else the scrolling list,
// its rows kept by the shots' ids.
class EnhancePictures : public QWidget {
    Q_OBJECT
public:
    EnhancePictures(EnhanceModel& model, QWidget* parent = nullptr);
    // Follows the model; `keysLabel` names the capture keys in the hint.
    void refresh(const QString& keysLabel);
    bool showsHint() const;
    QString hintText() const;
    QList<EnhanceRow*> rows() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    EnhanceModel& m_model;
    QWidget* m_hintBox;
    QLabel* m_hint;
    QScrollArea* m_scroll;
    QVBoxLayout* m_list;
    QHash<QUuid, EnhanceRow*> m_rows;
    QList<QUuid> m_order;
};
