#pragma once
#include <QWidget>

class CheckRow;
class KokoroInstaller;
class QLabel;
class QProgressBar;
class QPushButton;
class SetupMark;
class SetupModel;

// The setup checklist's content: the header, the needed programs, what talking
// needs (the Kokoro voices, a microphone, its permissions), and Check Again
// with Done or Later. Re-checks while it shows, unless its model is frozen.
class SetupChecklistView : public QWidget {
    Q_OBJECT
public:
    static constexpr int width = 580;

    SetupChecklistView(SetupModel& model, KokoroInstaller& kokoro, QWidget* parent = nullptr);

    // Draws the model and the installer as they are now.
    void refresh();
    QString closeText() const;
    CheckRow* row(const QString& id) const;
    QPushButton* kokoroButton() const { return m_kokoroButton; }
    QLabel* kokoroText() const { return m_kokoroText; }
    QLabel* hintLabel() const { return m_hint; }
    QPushButton* closeButton() const { return m_close; }

Q_SIGNALS:
    void closeRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* header();
    QWidget* kokoroRow();

    SetupModel& m_model;
    KokoroInstaller& m_kokoro;
    QList<CheckRow*> m_rows;
    SetupMark* m_kokoroMark = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_progressText = nullptr;
    QWidget* m_preparing = nullptr;
    QLabel* m_kokoroText = nullptr;
    QLabel* m_kokoroFailed = nullptr;
    QPushButton* m_kokoroButton = nullptr;
    QLabel* m_kokoroWaiting = nullptr;
    QPushButton* m_close = nullptr;
    QLabel* m_hint = nullptr;
    QLabel* m_noTerminal = nullptr;
};
