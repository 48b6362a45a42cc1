#pragma once
#include <QObject>
#include <QString>

// One board window's view state: which of the three modes it shows. It starts
// from the stored "checklist.mode" and writes every change back, so the choice
// seeds windows opened later; open windows keep their own mode.
class ChecklistView : public QObject {
    Q_OBJECT
public:
    explicit ChecklistView(QObject* parent = nullptr);

    // "table", "board" or "workflow"; a stored value outside these stays as read.
    QString mode() const { return m_mode; }
    void setMode(const QString& mode);

Q_SIGNALS:
    void modeChanged(const QString& mode);

private:
    QString m_mode;
};
