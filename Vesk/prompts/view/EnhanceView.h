#pragma once
#include "prompts/EnhanceContent.h"

#include <QWidget>
#include <functional>

class EnhanceField;
class EnhanceModel;
class EnhancePictures;
class EnhancePreview;
class QLabel;
class QPushButton;
class ThinkingDots;

// The whole content of the Enhance panel over its model: the pictures with
// their notes, the ask and the rewritten prompt, the working row or the
// problem, and the Enhance, Copy and Send buttons. It keeps no state of its own.
class EnhanceView : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> copy;
        std::function<void()> send;
    };
    EnhanceView(EnhanceModel& model, Actions actions, QWidget* parent = nullptr);

    // The keys named in the empty list's hint; the stored capture keys unless set.
    void setKeysLabel(std::function<QString()> label);

    EnhanceContent::Face face() const { return m_face; }
    EnhanceField* ask() const { return m_ask; }
    EnhanceField* result() const { return m_result; }
    EnhancePictures* pictures() const { return m_pictures; }
    EnhancePreview* preview() const { return m_preview; }
    QPushButton* enhanceButton() const { return m_enhance; }
    QPushButton* copyButton() const { return m_copy; }
    QPushButton* sendButton() const { return m_send; }
    QWidget* workingRow() const { return m_working; }
    QLabel* elapsedLabel() const { return m_elapsed; }
    QLabel* overLabel() const { return m_over; }

    static constexpr QSize kMinimum{680, 420};

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void tick();

    EnhanceModel& m_model;
    Actions m_actions;
    std::function<QString()> m_keysLabel;
    EnhanceContent::Face m_face;
    EnhancePictures* m_pictures;
    EnhanceField* m_ask;
    EnhanceField* m_result;
    QWidget* m_working;
    ThinkingDots* m_dots;
    QLabel* m_elapsed;
    QLabel* m_over;
    QPushButton* m_enhance;
    QPushButton* m_copy;
    QPushButton* m_send;
    EnhancePreview* m_preview;
};
