#pragma once
#include "ui/Symbol.h"

#include <QWidget>

// A row's status mark: a green filled check when done; otherwise an open
// circle in the secondary colour, dashed for an optional row.
class SetupMark : public QWidget {
public:
    explicit SetupMark(QWidget* parent = nullptr);
    void set(bool done, bool optional = false);
    bool done() const { return m_done; }
    bool optional() const { return m_optional; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_done = false;
    bool m_optional = false;
    Symbol m_check{QStringLiteral("checkmark.circle.fill")};
    Symbol m_circle{QStringLiteral("circle")};
};
