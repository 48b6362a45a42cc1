#pragma once
#include "prompts/LensStore.h"

#include <QWidget>

class LensEditor;
class LensWindowView;

// The one "Lenses" window of the process, made at the first opening around its
// editor and hidden (never destroyed) when closed, so the set, the selection,
// unsaved edits and the search stay between showings.
class LensWindow : public QWidget {
    Q_OBJECT
public:
    // Opens the window, or brings it forward; a later store changes nothing.
    static void open(const LensStore& store);
    static LensWindow* existing();
    static LensEditor* editor();

    explicit LensWindow(LensEditor& editor);
    LensWindowView* view() const { return m_view; }

    static constexpr QSize kSize{980, 600};

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    LensWindowView* m_view;
};
