/*
 * Opens floating status panels and draws a single transcript's panel without opening one.
 * newSticky creates a Panel, places and shows it, then finds the session to follow through two
 * nested callbacks. Open panels are held in one list for the whole process; closing a panel stops
 * its model and takes it off that list. render instead reads a transcript once into a local model,
 * hands a view of it to Snapshot and prints a summary.
 */
#include "history/view/StatusWindows.h"

#include "base/Files.h"
#include "base/Log.h"
#include "base/Text.h"
#include "history/StatusModel.h"
#include "history/StatusReader.h"
#include "history/view/StatusView.h"
#include "ui/FloatingWindow.h"
#include "ui/Snapshot.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>

namespace StatusWindows {
namespace {

const QString kTitle = QStringLiteral("Live status");
constexpr double kSettle = 0.4;  // seconds for the view to settle before the picture
// A managed window with its title bar, so it can be moved and closed.
constexpr FloatingWindow::Style kStyle{.frame = true};

// One floating panel around its view and its own model.
class Panel : public QWidget {
public:
    Panel() : QWidget(nullptr, FloatingWindow::flags(kStyle))
    {
        FloatingWindow::prepare(this, kStyle);
        // Closing deletes the panel together with its model and view, so outside holders need a
        // QPointer.
        setAttribute(Qt::WA_DeleteOnClose);
        setWindowTitle(kTitle);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, StatusView::paper());
        setPalette(pal);
        setAutoFillBackground(true);

        // The model comes first because the view's constructor already reads it.
        model = new StatusModel(this);
        view = new StatusView(model, this);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view);
        // Opened at 300 × 240, then as tall as the content needs.
        resize(StatusView::kWidth, 240);
        // From here the layout holds the window at its size hint: the user cannot resize it, and
        // it follows each height change the view reports.
        layout->setSizeConstraint(QLayout::SetFixedSize);
    }

    StatusModel* model;
    StatusView* view;

protected:
    void closeEvent(QCloseEvent* event) override;
};

// The entries do not own the panels; one turns null if its panel is destroyed without a close
// event.
QList<QPointer<Panel>>& open()
{
    static QList<QPointer<Panel>> panels;
    return panels;
}

void Panel::closeEvent(QCloseEvent* event)
{
    model->stop();
    // Deletion comes later, so the entry is removed here to make the count right at once.
    open().removeAll(QPointer<Panel>(this));
    event->accept();
}

}  // namespace

QPoint placement(const QRect& available, int n)
{
    // The first panel (n = 0) is inset by 40, the third (n = 2) by 40 + 48 = 88.
    const int in = 40 + 24 * n;
    return available.topLeft() + QPoint(in, in);
}

QList<QWidget*> panels()
{
    QList<QWidget*> out;
    for (const auto& p : open())
        if (p) out << p.data();
    return out;
}

int openCount()
{
    return int(panels().size());
}

QWidget* newSticky()
{
    auto* panel = new Panel();
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    // Counted before the panel joins the list, so the first one gets n = 0. Without a screen the
    // empty rectangle starts at the origin, which puts it at (40, 40).
    panel->move(placement(available, openCount()));
    open() << panel;

    FloatingWindow::show(panel);  // on every workspace, without activating the program

    // Either callback may run after the panel was closed and deleted, so each checks the guard
    // before touching it.
    QPointer<Panel> guard(panel);
    panel->model->loadSessions([guard] {
        if (!guard) return;
        guard->model->frontSession([guard](const std::optional<StatusSession>& front) {
            if (!guard || !front) return;  // the panel says no session was found
            guard->model->watch(*front);
            guard->setWindowTitle(kTitle + QStringLiteral(" \u00b7 ") + front->title);
        });
    });
    Log::line(QStringLiteral("live status: opened (%1 open)").arg(openCount()));
    return panel;
}

QString summary(const StatusReader& reader, const StatusModel& model)
{
    const bool taskList = !reader.taskOrder().isEmpty() || !reader.todos().isEmpty();
    qsizetype done = 0;
    for (const StatusRow& row : model.rows())
        if (row.state == StatusRow::State::done) ++done;
    // The numbers are filled in before the request is appended, so a "%1" within the request stays
    // as written.
    return (taskList ? QStringLiteral("task list") : QStringLiteral("steps this turn"))
           + QStringLiteral(": %1 rows, %2 done; ask: ").arg(model.rows().size()).arg(done)
           + Text::graphemeCut(reader.ask(), 60);
}

QString titleFor(const QString& transcript)
{
    // completeBaseName drops only the last extension: "a.b.txt" gives "a.b". The ellipsis is added
    // to short names too.
    return Text::graphemeCut(QFileInfo(transcript).completeBaseName(), 8) + QStringLiteral("\u2026");
}

void render(const QString& transcript, const QString& to)
{
    // Widgets need a QApplication. Under a plain core application the drawing is skipped and the
    // summary is still printed.
    const bool canDraw = qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
    StatusModel model;
    StatusReader reader(transcript);
    reader.update();
    // With a session set, a transcript without rows shows the empty text for a followed session.
    model.setSession(StatusSession{{}, titleFor(transcript), transcript, {}});
    model.publish(reader);

    std::optional<QByteArray> png;
    if (canDraw) {
        auto view = std::make_unique<StatusView>(&model);
        // Taken before the view is moved into Snapshot, after which the pointer is null.
        const QSize size = view->sizeHint();
        png = Snapshot::picture(std::move(view), size, kSettle);
    }
    // Only into a folder that is there; a picture that could not be made leaves nothing.
    if (png && !to.isEmpty() && QFileInfo(QFileInfo(to).absolutePath()).isDir())
        Files::writeAtomic(to, *png, Files::Public);

    const QByteArray line = summary(reader, model).toUtf8() + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fflush(stdout);
}

}  // namespace StatusWindows
