#pragma once
#include <QColor>
#include <QString>
#include <QWidget>
#include <optional>

class QCheckBox;
class QHBoxLayout;
class QLabel;

// The head of the briefs, meeting-room and channel lists: the place's tile,
// title and note, and the "Archived (n)" switch, bound to the one setting all
// those lists share.
class ListHeader : public QWidget {
    Q_OBJECT
public:
    ListHeader(const QString& icon, const QColor& colour, const QString& title, const std::optional<QString>& note,
               QWidget* parent = nullptr);

    // The switch's label; none hides the switch.
    void setSwitchText(const std::optional<QString>& text);
    QCheckBox* archivedSwitch() const { return m_switch; }
    // Puts a control at the row's end.
    void addTrailing(QWidget* widget);

private:
    QHBoxLayout* m_row;
    QCheckBox* m_switch;
};
