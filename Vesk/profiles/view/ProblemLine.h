#pragma once
#include <QString>
#include <QWidget>
#include <optional>

class QLabel;

// A problem in orange behind a warning triangle; hidden while there is none.
class ProblemLine : public QWidget {
    Q_OBJECT
public:
    explicit ProblemLine(QWidget* parent = nullptr);
    void setProblem(const std::optional<QString>& text);
    QString text() const;

private:
    QLabel* m_icon;
    QLabel* m_text;
};
