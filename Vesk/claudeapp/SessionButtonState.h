#pragma once
#include "base/Later.h"

#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

// The note a session button shows after a press Claude could not take. Each
// failure shows the note again and clears it 2.0 s later; clearings are never
// cancelled, so two failures 1.5 s apart clear at 2.0 s after the first.
class SessionButtonState : public QObject {
    Q_OBJECT
public:
    static constexpr int noteMs = 2000;

    explicit SessionButtonState(Later::Schedule schedule = {}, QObject* parent = nullptr);

    const std::optional<QString>& note() const { return m_note; }
    // Shows `idle` and schedules its clearing.
    void failed(const QString& idle);

Q_SIGNALS:
    void noteChanged();

private:
    void setNote(const std::optional<QString>& note);

    Later::Schedule m_schedule;
    std::optional<QString> m_note;
    std::vector<std::unique_ptr<QObject>> m_clearings;
    int m_pending = 0;
};
