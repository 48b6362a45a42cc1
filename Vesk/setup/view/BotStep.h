#pragma once
#include <QString>
#include <QWidget>

// A literal to type or look for, in the accent colour on a faint accent chip.
class Chip : public QWidget {
    Q_OBJECT
public:
    explicit Chip(const QString& text, QWidget* parent = nullptr);
    QString text() const { return m_text; }
    void setText(const QString& text);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
};

// One numbered line of the bot instructions: the number on an accent circle,
// then the words and chips given.
class BotStep : public QWidget {
    Q_OBJECT
public:
    BotStep(int n, const QList<QWidget*>& content, QWidget* parent = nullptr);
    int number() const { return m_n; }

private:
    int m_n;
};
