// The default camera: the Linux side says why it cannot start; the double
// keeps only the latest frame while it runs.
#include "platform/Camera.h"
#include "support/FakeCamera.h"
#include "support/QtPrinting.h"

#include <QCameraDevice>
#include <QMediaDevices>
#include <gtest/gtest.h>
#include <thread>

TEST(Camera, WithoutAVideoInputTheLinuxCameraDoesNotStartAndSaysWhy)
{
    // With a real video input, start() could succeed, so the failure checked below only holds on a
    // machine without one.
    if (!QMediaDevices::defaultVideoInput().isNull()) GTEST_SKIP() << "this machine has a camera";
    Camera& camera = Camera::shared();
    EXPECT_FALSE(camera.hasInput());
    QString problem;
    EXPECT_FALSE(camera.start(&problem));
    EXPECT_EQ(problem, "no camera");
    EXPECT_FALSE(camera.running());
    EXPECT_FALSE(camera.latestFrame());
    camera.stop();
}

TEST(Camera, OnlyTheLatestFrameIsKeptAndStoppingForgetsIt)
{
    FakeCamera fake;
    Camera& camera = Camera::shared();
    QImage red(4, 4, QImage::Format_RGB32);
    red.fill(Qt::red);
    // The copy shares its pixels with red until fill() writes to it and detaches it, so red stays
    // red.
    QImage blue = red;
    blue.fill(Qt::blue);
    fake.deliver(red);
    EXPECT_FALSE(camera.latestFrame()) << "nothing before the start";
    ASSERT_TRUE(camera.start(nullptr));
    // Both frames are delivered off the test's thread, red first. The join makes sure both calls
    // have returned before latestFrame() is read, so blue must be the one kept.
    std::thread([&] {
        fake.deliver(red);
        fake.deliver(blue);
    }).join();
    ASSERT_TRUE(camera.latestFrame());
    EXPECT_EQ(camera.latestFrame()->pixelColor(0, 0), QColor(Qt::blue));
    camera.stop();
    EXPECT_FALSE(camera.running());
    EXPECT_FALSE(camera.latestFrame());
}
