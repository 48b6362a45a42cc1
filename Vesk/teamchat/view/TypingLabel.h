#pragma once
#include <QWidget>

class QLabel;

// "<who> is typing" in the accent colour, followed by the typing dots.
class TypingLabel : public QWidget {
    Q_OBJECT
public:
    explicit TypingLabel(const QString& text, QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const;

private:
    QLabel* m_label;
};
