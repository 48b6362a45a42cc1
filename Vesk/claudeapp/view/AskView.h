#pragma once
#include "claudeapp/AskPanel.h"

#include <QPointer>
#include <QWidget>

class ClampedLabel;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QToolButton;
class MarkdownView;

// The ask box's content: the capture's thumbnail, the question (a field while
// asking), and below it the hint, "Thinking…" or the answer with its actions.
class AskView : public QWidget {
    Q_OBJECT
public:
    explicit AskView(AskState& state, QWidget* parent = nullptr);

    // Texts the box shows, as plain functions of its inputs.
    static QString placeholder(bool listening);
    static QString hint(const QString& assistant);
    // Whether "Read aloud" (or "Stop") is offered.
    static bool offersSpeech(AskState::Phase phase, bool hasRun);

    QLineEdit* field() const { return m_field; }
    MarkdownView* answerView() const { return m_answer; }
    QScrollArea* answerScroll() const { return m_scroll; }
    ClampedLabel* questionLabel() const { return m_question; }
    // The box's size for its content now: always the box's width, as tall as the
    // content wraps to at that width.
    QSize fittedSize() const;
    // Makes the boxes of the ask panel.
    static AskPanel::BoxMaker maker();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();

    QPointer<AskState> m_state;
    QLabel* m_thumb = nullptr;
    QLineEdit* m_field = nullptr;
    QLabel* m_mic = nullptr;
    ClampedLabel* m_question = nullptr;
    QLabel* m_hint = nullptr;
    QWidget* m_thinking = nullptr;
    QScrollArea* m_scroll = nullptr;
    MarkdownView* m_answer = nullptr;
    QWidget* m_actions = nullptr;
    QPushButton* m_speak = nullptr;
};
