#pragma once
#include <QList>
#include <QWidget>

class IconTile;
class MirelSetupModel;
class QAbstractButton;
class QLabel;
class QLineEdit;
class QPushButton;
class ThinkingDots;

// The persona setup wizard's content: the header, four numbered steps drawn
// from the model and the Telegram bridge, the notes, and Done or Later.
class MirelSetupView : public QWidget {
    Q_OBJECT
public:
    static constexpr int width = 560;

    explicit MirelSetupView(MirelSetupModel& model, QWidget* parent = nullptr);

    MirelSetupModel& model() { return m_model; }
    // The bot has an owner and the model a bot: the user has written to it.
    bool connected() const;
    // Draws the model and the bridge as they are now.
    void refresh();
    // The closing button's text: "Done" once connected, else "Later".
    QString closeText() const;

Q_SIGNALS:
    void closeRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* header();
    QWidget* step(int n, const QString& title, QWidget* content);
    QWidget* nameStep();
    QWidget* telegramStep();
    QWidget* helloStep();
    QWidget* goalStep();
    QWidget* notes();
    void openLink(const QString& path);
    void disconnect();

    MirelSetupModel& m_model;
    QMetaObject::Connection m_caretWatch;
    IconTile* m_headerTile = nullptr;
    QLabel* m_title = nullptr;
    QList<QWidget*> m_badges;
    QLineEdit* m_name = nullptr;
    QList<QAbstractButton*> m_looks;
    // Telegram step
    QWidget* m_botConnected = nullptr;
    QLabel* m_connectedLabel = nullptr;
    QWidget* m_avatar = nullptr;
    QWidget* m_instructions = nullptr;
    QWidget* m_nameChip = nullptr;
    QLineEdit* m_token = nullptr;
    ThinkingDots* m_checking = nullptr;
    QPushButton* m_use = nullptr;
    QLabel* m_problem = nullptr;
    // Hello step
    QLabel* m_hello = nullptr;
    QWidget* m_waitingBlock = nullptr;
    QLabel* m_waitingText = nullptr;
    QPushButton* m_openBot = nullptr;
    QWidget* m_waiting = nullptr;
    // Goal step
    QLabel* m_startedLabel = nullptr;
    QWidget* m_goalEntry = nullptr;
    QLineEdit* m_goal = nullptr;
    ThinkingDots* m_drafting = nullptr;
    QPushButton* m_next = nullptr;
    QLabel* m_goalProblem = nullptr;
    QWidget* m_draftBlock = nullptr;
    QLabel* m_draftTitle = nullptr;
    QLabel* m_draftBrief = nullptr;
    QLabel* m_draftLine = nullptr;
    QPushButton* m_start = nullptr;
    QLabel* m_saveProblem = nullptr;
    QList<QLabel*> m_noteTexts;
    QPushButton* m_close = nullptr;
};
