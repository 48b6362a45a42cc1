#pragma once
#include "teamchat/chats/DirectChat.h"
#include "ui/Popover.h"

#include <QAbstractButton>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

class GroupNameModel;
class QLineEdit;
class QPushButton;
class TeamAvatarView;

// The sheet that names a group chat and gives it an emoji and a colour. It
// edits its model only; Save writes the three group files, then closes.
class GroupNameSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr int sheetWidth = 380;
    static constexpr int avatarSize = 84;
    static constexpr int fieldWidth = 260;
    static constexpr int swatchSize = 26;

    // One colour button: a 20-point dot, ringed while its colour is picked.
    class Swatch : public QAbstractButton {
    public:
        Swatch(const QString& name, QWidget* parent);
        const QString& name() const { return m_name; }
        QSize sizeHint() const override { return {swatchSize, swatchSize}; }

    protected:
        void paintEvent(QPaintEvent* event) override;

    private:
        QString m_name;
    };

    GroupNameSheet(const DirectChat& chat, GroupNameModel& model, std::function<void()> close, QWidget* parent = nullptr);
    ~GroupNameSheet() override;

    // Fills a new model from the chat's group files and shows the sheet over `over`
    // (the team chat window), or alone in the middle of the screen when that is not shown.
    static void open(const DirectChat& chat, QWidget* over = nullptr);

    GroupNameModel& model() const { return m_model; }
    TeamAvatarView* avatar() const { return m_avatar; }
    QLineEdit* nameField() const { return m_name; }
    QPushButton* emojiButton() const { return m_emoji; }
    QPushButton* removeButton() const { return m_remove; }
    const QList<Swatch*>& swatches() const { return m_swatches; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* saveButton() const { return m_save; }
    // The emoji picker's pop-over while it shows.
    Popover* picker() const { return m_popover; }

    // Writes the group files and has team chat read them again.
    void save();

private:
    void follow();
    void showPicker(bool open);

    DirectChat m_chat;
    GroupNameModel& m_model;
    std::function<void()> m_close;
    TeamAvatarView* m_avatar;
    QLineEdit* m_name;
    QPushButton* m_emoji;
    QPushButton* m_remove;
    QList<Swatch*> m_swatches;
    QPushButton* m_cancel;
    QPushButton* m_save;
    QPointer<Popover> m_popover;
};
