#pragma once
#include "ui/GrowingTextEdit.h"

#include <functional>

// A growing text field of the guide's panels: Return and Esc call their
// actions and count as handled; Shift+Return breaks the line.
class GuideField : public GrowingTextEdit {
    Q_OBJECT
public:
    GuideField(int minLines, int maxLines, const QString& placeholder, QWidget* parent = nullptr);

    std::function<void()> onReturn;
    std::function<void()> onEscape;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
