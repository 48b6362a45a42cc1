/*
 * Keeps one board and one window per key in two process-wide tables. The open functions load the
 * kept or new board for their key, then hand it to show(), which records the board and either
 * raises the window already there or builds one and makes its title follow the board's name.
 * toggleWorkspace() works on the same tables, closing the window when it is in front and going
 * through open() otherwise.
 */
#include "board/view/ChecklistWindow.h"

#include "agents/Vesk.h"
#include "board/ChecklistModel.h"
#include "board/FirstWorkspace.h"
#include "board/view/ChecklistWindowView.h"
#include "ui/SingleWindow.h"

#include <QApplication>
#include <QHash>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace ChecklistWindow {
namespace {

const QString suffix = QStringLiteral(" · Checklist");

// A board window: closing it only hides it, so it comes back as it was.
class Window : public QWidget {
public:
    explicit Window(ChecklistModel& board) : QWidget(nullptr, Qt::Window)
    {
        setAttribute(Qt::WA_DeleteOnClose, false);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        m_content = new ChecklistWindowView(board, this);
        layout->addWidget(m_content);
    }
    ChecklistWindowView* content() const { return m_content; }

private:
    ChecklistWindowView* m_content;
};

// Kept for the life of the process, by board key.
QHash<QString, Window*>& windows()
{
    static QHash<QString, Window*> w;
    return w;
}

QHash<QString, ChecklistModel*>& boards()
{
    static QHash<QString, ChecklistModel*> b;
    return b;
}

// A new board is not in the table yet: show() puts it there. A caller must therefore pass the
// result on to show() under the same key, or the next call would create a second board for it.
ChecklistModel& keptOrNew(const QString& key)
{
    if (ChecklistModel* kept = boards().value(key)) return *kept;
    // Owned by the application, like the window that will show it.
    return *new ChecklistModel(qApp);
}

void show(ChecklistModel& board, const QString& key, const QString& title)
{
    boards().insert(key, &board);
    if (Window* existing = windows().value(key)) {
        SingleWindow::bringForward(existing);
        return;
    }
    auto* window = new Window(board);
    window->setWindowTitle(title);
    // The title follows the board's name; each value arrives on the next turn of the loop.
    QPointer<ChecklistModel> watched(&board);
    // Reads the name when the timer fires, not when the signal comes. While the name is empty, the
    // title given by the caller stays.
    auto follow = [window, watched] {
        if (watched && !watched->name().isEmpty()) window->setWindowTitle(watched->name() + suffix);
    };
    QObject::connect(&board, &ChecklistModel::changed, window, [window, follow](ChecklistModel::Field field) {
        if (field == ChecklistModel::Field::name) QTimer::singleShot(0, window, follow);
    });
    // The board was loaded before the connection above was made, so a name that is already set
    // would raise no signal here.
    QTimer::singleShot(0, window, follow);
    window->resize(1100, 620);
    SingleWindow::centre(window);
    windows().insert(key, window);
    SingleWindow::bringForward(window);
}

}  // namespace

void open(const ChecklistModel& given)
{
    const QString key = given.scopeKey();
    ChecklistModel& board = keptOrNew(key);
    board.setShowAll(true);
    // A mission takes precedence: the board is loaded by mission alone or by repo alone.
    if (given.mission()) board.load(std::nullopt, given.mission());
    else board.load(given.repo(), std::nullopt);
    show(board, key, given.name() + suffix);
}

void openRepo(const QString& repo)
{
    // This board only gives the window its scope; the window keeps its own.
    ChecklistModel given;
    given.load(repo);
    open(given);
}

void open(const QString& mission, const QString& title)
{
    // Has to have the form scopeKey() gives for a mission, so that both open() overloads reach the
    // same window.
    const QString key = QStringLiteral("mission:") + mission;
    ChecklistModel& board = keptOrNew(key);
    board.load(std::nullopt, mission);
    show(board, key, title + suffix);
}

namespace {

QString workspaceBoardFolder()
{
    if (const auto workspace = FirstWorkspace::folder()) return workspace->second;
    return Vesk::root().value_or(QString());
}

}  // namespace

void toggleWorkspace()
{
    // Built by hand so that the window can be looked up without loading a board first.
    const QString key = QStringLiteral("repo:") + workspaceBoardFolder();
    Window* existing = windows().value(key);
    if (SingleWindow::inFront(existing)) {
        existing->close();
        return;
    }
    ChecklistModel given;
    given.load(workspaceBoardFolder());
    open(given);
}

QWidget* window(const QString& key)
{
    return windows().value(key);
}

ChecklistModel* board(const QString& key)
{
    return boards().value(key);
}

ChecklistWindowView* content(const QString& key)
{
    Window* w = windows().value(key);
    return w ? w->content() : nullptr;
}

}  // namespace ChecklistWindow
