#pragma once
#include <QWidget>

// Under the Accessibility row while its switch seems on but is not: the
// command that turns the desktop's accessibility bus on, to copy, and reopen.
class ResetHint : public QWidget {
    Q_OBJECT
public:
    explicit ResetHint(QWidget* parent = nullptr);
};
