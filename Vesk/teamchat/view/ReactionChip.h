#pragma once
#include <QAbstractButton>
#include <functional>

// One of the user's reactions inside a bubble: the emoji and the user's
// initial on a capsule. A click takes the reaction off.
class ReactionChip : public QAbstractButton {
    Q_OBJECT
public:
    // The first character of the account's full name, upper-cased; "?" without one. Read once.
    static QString initial();
    static QString initialOf(const QString& fullName);
    static QString helpText(const QString& emoji);

    ReactionChip(const QString& emoji, bool onBlue, std::function<void()> clear, QWidget* parent = nullptr);
    QString emoji() const { return m_emoji; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_emoji;
    bool m_onBlue;
};
