#pragma once
#include <QLabel>

// The persona's name, trimmed ("Mirel" when empty), followed by a suffix, on
// one line; it follows the stored name as it changes.
class AssistantName : public QLabel {
    Q_OBJECT
public:
    AssistantName(const QString& suffix, const QFont& font, QWidget* parent = nullptr);

private:
    void follow();
    QString m_suffix;
};
