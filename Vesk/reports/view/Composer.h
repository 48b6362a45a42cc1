#pragma once
#include "reports/ComposerModel.h"

#include <QByteArray>
#include <QWidget>
#include <QColor>
#include <optional>

class QAbstractButton;
class QLabel;
class QPlainTextEdit;
class Voice;

// The hub's message field: the waiting screenshot with its drop button and
// caption, then the hold-to-talk microphone, the text field (1 to 8 lines,
// Return sends, Shift or Alt+Return adds a line) and the send button. It draws
// its ComposerModel, which the conversation pane and the mission chat set up.
class Composer : public QWidget {
    Q_OBJECT
public:
    Composer(Voice& voice, ComposerModel::Binding message, QWidget* parent = nullptr);

    ComposerModel& model() { return *m_model; }

    // --- parts, for the panes and for tests ---
    QPlainTextEdit* field() const { return m_field; }
    QAbstractButton* micButton() const { return m_mic; }
    QAbstractButton* sendButton() const { return m_send; }
    QAbstractButton* dropButton() const { return m_drop; }
    QWidget* screenshotRow() const { return m_shotRow; }
    QLabel* noticeLabel() const { return m_notice; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void follow();
    void showPicture();
    void fitField();

    ComposerModel* m_model;
    bool m_syncing = false;
    std::optional<QByteArray> m_shownImage;
    // What the symbols were last drawn for.
    struct Look {
        bool listening = false;
        bool dark = false;
        QRgb accent = 0;
        bool operator==(const Look&) const = default;
    };
    std::optional<Look> m_look;
    QWidget* m_shotRow;
    QLabel* m_picture;
    QAbstractButton* m_drop;
    QAbstractButton* m_mic;
    QPlainTextEdit* m_field;
    QAbstractButton* m_send;
    QLabel* m_notice;
};
