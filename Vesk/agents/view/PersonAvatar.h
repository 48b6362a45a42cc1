#pragma once
#include "agents/PersonFormModel.h"
#include "ui/Symbol.h"

#include <QWidget>

// A person's round avatar: the initial, or a symbol, in white on its colour.
class PersonAvatar : public QWidget {
    Q_OBJECT
public:
    explicit PersonAvatar(int size, QWidget* parent = nullptr);

    const PersonFormModel::Avatar& avatar() const { return m_avatar; }
    void setAvatar(const PersonFormModel::Avatar& avatar);
    QSize sizeHint() const override { return {m_size, m_size}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_size;
    PersonFormModel::Avatar m_avatar;
    Symbol m_symbol;  // the avatar's symbol, when it is not a letter
};
