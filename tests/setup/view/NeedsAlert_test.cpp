// The needs alert as the desktop shows it: a window of its own beside the first-start windows.
#include "setup/Setup.h"
#include "app/AppName.h"
#include "platform/Alerts.h"
#include "support/FakeClipboard.h"
#include "support/QtPrinting.h"
#include "support/TestHome.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

QMessageBox* shownAlert()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) return box;
    return nullptr;
}

}  // namespace

TEST(NeedsAlert, IsAWindowOfItsOwnThatBlocksNoOtherWindow)
{
    std::unique_ptr<Alerts> native = Alerts::makeNative();
    Alerts::setForTesting(native.get());
    FakeClipboard clipboard;
    // A first-start window beside it.
    QWidget wizard;
    auto* next = new QPushButton("Next", &wizard);
    QSignalSpy nextPressed(next, &QPushButton::clicked);
    wizard.show();

    // Were it modal, it would hold this call until answered; the guard answers it and says so.
    bool heldTheCaller = false;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            heldTheCaller = true;
            modal->close();
        }
    });
    guard.start(0);
    Setup::show({Setup::uvNeed(), Setup::pythonNeed()});
    EXPECT_FALSE(heldTheCaller);

    QMessageBox* box = shownAlert();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), AppName::shown() + " needs 2 things on this computer");
    EXPECT_EQ(box->windowModality(), Qt::NonModal);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // The window beside it still takes clicks.
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(nextPressed.count(), 1);

    // Its buttons still answer, and it goes when answered.
    QAbstractButton* copy = nullptr;
    for (QAbstractButton* b : box->buttons())
        if (b->text() == "Copy Commands") copy = b;
    ASSERT_NE(copy, nullptr);
    QPointer<QMessageBox> gone = box;
    copy->click();
    EXPECT_EQ(clipboard.text(), Setup::commandsText({Setup::uvNeed(), Setup::pythonNeed()}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return gone.isNull(); }, 10000));

    // Closed without a button: nothing is done.
    Setup::show({Setup::uvNeed()});
    box = shownAlert();
    ASSERT_NE(box, nullptr);
    const int writes = clipboard.writes;
    box->close();
    EXPECT_EQ(clipboard.writes, writes);
    Alerts::setForTesting(nullptr);
}
