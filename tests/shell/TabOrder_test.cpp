// The keyboard in the program's real windows: Tab, pressed from the first control of
// each window, goes round every control the window shows that takes the keyboard, and
// comes back; no field keeps it (a tab typed into the message instead), no control
// is left out or kept out of its way, and each one it stops at has a name in words.
// The arrow keys move along a segmented choice and pick each segment.
#include "RealWindows.h"
#include "history/HistoryModel.h"
#include "history/view/HistoryScene.h"
#include "history/view/HistoryView.h"
#include "history/view/HistoryWindow.h"
#include "history/view/SessionsColumn.h"
#include "prompts/CommandsModel.h"
#include "prompts/view/LensWindow.h"
#include "prompts/view/CommandsWindow.h"
#include "support/AccessibleWalk.h"
#include "ui/Segments.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTreeView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <optional>
#include <QAccessible>
#include <QPointer>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

QString described(QWidget* w)
{
    QString out = QString::fromLatin1(w->metaObject()->className());
    if (!w->accessibleName().isEmpty()) out += " \"" + w->accessibleName() + '"';
    else if (!w->objectName().isEmpty()) out += " #" + w->objectName();
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (p->isWindow() || p->metaObject()->className()[0] != 'Q') {
            out += QStringLiteral(" in ") + QString::fromLatin1(p->metaObject()->className());
            break;
        }
    return out;
}

// The controls of `window` a keyboard user is shown: what Tab is there to reach.
QList<QWidget*> tabStops(QWidget* window)
{
    QList<QWidget*> out;
    for (QWidget* w : window->findChildren<QWidget*>())
        if (w->window() == window && w->isVisibleTo(window) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)
            && !w->focusProxy())
            out << w;
    return out;
}

// The buttons, boxes and fields `window` shows that Tab passes by.
QList<QWidget*> outOfTabsWay(QWidget* window)
{
    static const QList<QAccessible::Role> controls{QAccessible::PushButton,  QAccessible::CheckBox,     QAccessible::RadioButton,
                                                   QAccessible::ButtonMenu,  QAccessible::ButtonDropDown, QAccessible::ComboBox,
                                                   QAccessible::EditableText, QAccessible::Slider,       QAccessible::SpinBox,
                                                   QAccessible::Table};
    QList<QWidget*> out;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->window() != window || !w->isVisibleTo(window) || !w->isEnabled() || (w->focusPolicy() & Qt::TabFocus) || w->focusProxy())
            continue;
        if (QAccessibleInterface* i = QAccessible::queryAccessibleInterface(w); i && controls.contains(i->role())) out << w;
    }
    return out;
}

QString heardAs(QWidget* w)
{
    QAccessibleInterface* i = QAccessible::queryAccessibleInterface(w);
    return i ? i->text(QAccessible::Name) : QString();
}

// The text of a field that takes typing; none for any other control.
std::optional<QString> typed(QWidget* w)
{
    if (auto* line = qobject_cast<QLineEdit*>(w)) return line->text();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) return plain->toPlainText();
    if (auto* rich = qobject_cast<QTextEdit*>(w)) return rich->toPlainText();
    return std::nullopt;
}

// How many tabs a field holds; -1 for a control that takes no typing.
qsizetype tabsIn(QWidget* w)
{
    const std::optional<QString> text = typed(w);
    return text ? text->count(u'\t') : -1;
}

// Presses Tab round the window from its first control, and says what went wrong.
QStringList tabRound(const QString& name, QWidget* window)
{
    const QList<QWidget*> stops = tabStops(window);
    if (stops.isEmpty()) return {};
    QWidget* first = nullptr;
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain())
        if (stops.contains(w)) {
            first = w;
            break;
        }
    if (!first) return {name + ": no control of the window is in its focus chain"};
    first->setFocus(Qt::TabFocusReason);
    QStringList faults;
    QList<QWidget*> reached{first};
    QPointer<QWidget> at = first;
    for (qsizetype step = 0; step < 2 * stops.size() + 4; ++step) {
        const qsizetype tabs = tabsIn(at);
        if (tabs >= 0) {
            // Neither key types a tab into a field; Ctrl+Tab is tried first, and the
            // keyboard put back where it was.
            QTest::keyClick(at.data(), Qt::Key_Tab, Qt::ControlModifier);
            if (!at) break;
            if (tabsIn(at) > tabs) faults << name + ": Ctrl+Tab types a tab into " + described(at);
            at->setFocus(Qt::TabFocusReason);
        }
        const qsizetype before = tabsIn(at);
        QTest::keyClick(at.data(), Qt::Key_Tab);
        if (at && before >= 0 && tabsIn(at) > before) faults << name + ": Tab types a tab into " + described(at);
        QWidget* next = window->focusWidget();
        if (!next || next == at) {
            // Where it is the only control, Tab has nowhere else to go.
            if (stops.size() > 1) faults << name + ": Tab stays in " + described(at);
            break;
        }
        if (next == first) break;
        if (!reached.contains(next)) reached << next;
        at = next;
    }
    for (QWidget* w : stops)
        if (!reached.contains(w)) faults << name + ": Tab never reaches " + described(w);
    for (QWidget* w : outOfTabsWay(window)) faults << name + ": the keyboard cannot reach " + described(w);
    for (QWidget* w : reached)
        if (!AccessibleWalk::inWords(heardAs(w))) faults << name + ": Tab stops at a silent " + described(w);
    return faults;
}

}  // namespace

TEST(TabOrder, TabGoesRoundEveryControlOfTheRealWindowsAndEachIsNamed)
{
    RealWindows windows;
    QStringList faults;
    int walked = 0;
    windows.walk([&](const QString& name, QWidget* window) {
        faults << tabRound(name, window);
        ++walked;
    });
    EXPECT_GE(walked, int(windows.steps().size()));
    EXPECT_EQ(faults.join('\n').toStdString(), "");
}

TEST(TabOrder, TheArrowKeysMoveAlongASegmentedChoiceAndPickEachSegment)
{
    RealWindows windows;
    Navigation::shared().toggleCommands();
    CommandsWindow* window = CommandsWindow::existing();
    ASSERT_TRUE(window);
    CommandsModel& model = CommandsWindow::model();
    model.setTab(0);
    RealWindows::settle();
    auto* segments = window->findChild<Segments*>();
    ASSERT_TRUE(segments);
    const QStringList values{"0", "1", "2"};
    QList<QAbstractButton*> buttons;
    for (const QString& v : values) buttons << segments->button(v);

    // Each segment is a stop of Tab's.
    buttons[0]->setFocus(Qt::TabFocusReason);
    for (int i = 1; i < 3; ++i) {
        QTest::keyClick(window->focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(window->focusWidget(), buttons[i]) << i;
    }
    // Right moves along and picks, round from the last to the first; Left comes back.
    buttons[0]->setFocus(Qt::TabFocusReason);
    const struct {
        Qt::Key key;
        int lands;
    } presses[] = {{Qt::Key_Right, 1}, {Qt::Key_Right, 2}, {Qt::Key_Right, 0}, {Qt::Key_Left, 2}, {Qt::Key_Up, 1}, {Qt::Key_Down, 2}};
    for (const auto& press : presses) {
        QTest::keyClick(window->focusWidget(), press.key);
        EXPECT_EQ(window->focusWidget(), buttons[press.lands]) << press.lands;
        EXPECT_EQ(segments->current(), values[press.lands]);
        EXPECT_EQ(model.tab(), press.lands);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(buttons[i]->isChecked(), i == press.lands);
    }
    // Space on the segment that is on keeps it on.
    QTest::keyClick(window->focusWidget(), Qt::Key_Space);
    EXPECT_EQ(model.tab(), 2);
    EXPECT_TRUE(buttons[2]->isChecked());
    // Space on another, reached by Tab, picks it.
    QTest::keyClick(window->focusWidget(), Qt::Key_Backtab);
    ASSERT_EQ(window->focusWidget(), buttons[1]);
    QTest::keyClick(window->focusWidget(), Qt::Key_Space);
    EXPECT_EQ(model.tab(), 1);
}

namespace {

// What a screen reader is told has the focus, other than the control with the
// keyboard: an item view tells it that its current row has the focus whenever that
// row moves, so each move of a view the keyboard is not in is heard as one.
class HeardElsewhere {
public:
    explicit HeardElsewhere(QWidget* window)
    {
        for (QAbstractItemView* view : window->findChildren<QAbstractItemView*>())
            // A header shares its view's selection and tells the screen reader nothing.
            if (QItemSelectionModel* selection = view->selectionModel(); selection && !qobject_cast<QHeaderView*>(view))
                QObject::connect(selection, &QItemSelectionModel::currentChanged, &m_context, [this, view](const QModelIndex& now) {
                    if (!now.isValid() || view->window()->focusWidget() == view) return;
                    QString row = now.data(Qt::AccessibleTextRole).toString();
                    if (row.isEmpty()) row = now.data().toString();
                    m_heard << described(view) + ": " + row;
                });
    }
    QStringList heard() const { return m_heard; }

private:
    QObject m_context;
    QStringList m_heard;
};

void openStep(RealWindows& windows, const QString& name)
{
    for (const RealWindows::Step& step : windows.steps())
        if (step.name == name) {
            step.open();
            RealWindows::settle();
            return;
        }
    ADD_FAILURE() << "no step " << name.toStdString();
}

QWidget* focusedWindow(QWidget* w)
{
    QWidget* window = w->window();
    QApplication::setActiveWindow(window);
    w->setFocus(Qt::MouseFocusReason);
    RealWindows::settle();
    return window;
}

}  // namespace

TEST(TabOrder, TypingInTheLensEditorIsHeardAsTheTextAlone)
{
    RealWindows windows;
    openStep(windows, "the lenses on a lens");
    LensWindow* lenses = LensWindow::existing();
    ASSERT_TRUE(lenses);
    auto* body = lenses->findChild<QPlainTextEdit*>(QStringLiteral("lensBody"));
    QLineEdit* summary = nullptr;
    for (QLineEdit* field : lenses->findChildren<QLineEdit*>())
        if (field->accessibleName() == "Summary") summary = field;
    ASSERT_TRUE(body && summary);
    HeardElsewhere heard(focusedWindow(body));
    for (QWidget* field : {static_cast<QWidget*>(body), static_cast<QWidget*>(summary)}) {
        field->setFocus(Qt::MouseFocusReason);
        for (const char key : {'a', 'b', 'c'}) {
            QTest::keyClick(field, key);
            RealWindows::settle();
        }
        EXPECT_EQ(lenses->focusWidget(), field);
    }
    EXPECT_TRUE(body->toPlainText().contains("abc")) << body->toPlainText().toStdString();
    EXPECT_TRUE(summary->text().contains("abc")) << summary->text().toStdString();
    EXPECT_EQ(heard.heard().join('\n').toStdString(), "");
}

TEST(TabOrder, MovingAlongTheSessionsIsHeardInTheSessionsAlone)
{
    RealWindows windows;
    openStep(windows, "--history");
    HistoryWindow* history = HistoryWindow::existing();
    ASSERT_TRUE(history);
    QTreeView* sessions = history->view()->sessions()->tree();
    HeardElsewhere heard(focusedWindow(sessions));
    // A session clicked, then Down twice.
    QModelIndex first;
    for (QModelIndex i = sessions->model()->index(0, 0); i.isValid(); i = sessions->indexBelow(i))
        if (!(sessions->model()->flags(i) & Qt::ItemIsSelectable) || sessions->model()->hasChildren(i)) continue;
        else {
            first = i;
            break;
        }
    ASSERT_TRUE(first.isValid());
    QTest::mouseClick(sessions->viewport(), Qt::LeftButton, {}, sessions->visualRect(first).center());
    HistoryFixtures::settle(HistoryWindow::model());
    for (int i = 0; i < 2; ++i) {
        QTest::keyClick(sessions, Qt::Key_Down);
        HistoryFixtures::settle(HistoryWindow::model());
        RealWindows::settle();
    }
    EXPECT_EQ(history->focusWidget(), sessions);
    EXPECT_NE(sessions->currentIndex(), first);
    EXPECT_EQ(heard.heard().join('\n').toStdString(), "");
}
