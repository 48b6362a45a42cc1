#pragma once
#include "base/Assign.h"

#include <QObject>

// One open/closed or editing switch that a view owns; off when made.
class Flag : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool on READ on WRITE setOn NOTIFY onChanged)
public:
    explicit Flag(QObject* parent = nullptr) : QObject(parent) {}

    bool on() const { return m_on; }
    void setOn(bool on)
    {
        assignAndAnnounce(m_on, on, [this] { Q_EMIT onChanged(m_on); });
    }
    void toggle() { setOn(!m_on); }

Q_SIGNALS:
    void onChanged(bool on);

private:
    bool m_on = false;
};
