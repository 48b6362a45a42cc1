#pragma once
#include "settings/view/PaneForm.h"

// The floating dock beside the Claude app.
class DockPane : public PaneForm {
    Q_OBJECT
public:
    explicit DockPane(QWidget* parent = nullptr);
    void refresh() override;

private:
    Toggle m_show{};
    Toggle m_pin{};
    Toggle m_makeRoom{};
};
