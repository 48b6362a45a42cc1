#pragma once
#include "platform/ScreenGrab.h"

#include <QImage>
#include <QList>

// Stands in for screen grabs for the life of the object: each grab is held
// until the test answers it; `finish` writes `picture` (cut to the region's
// size) to the file and reports the result.
class FakeScreenGrab final : public ScreenGrab {
public:
    FakeScreenGrab() { setForTesting(this); }
    ~FakeScreenGrab() override { setForTesting(nullptr); }

    struct Pending {
        QRect region;
        QString file;
        std::function<void(const Result&)> done;
    };
    QList<Pending> pending;
    QImage picture;

    void grab(const QRect& region, const QString& file, std::function<void(const Result&)> done) override
    {
        pending.append({region, file, std::move(done)});
    }

    // Answers the oldest grab: written (exit 0), or the given failure.
    void finish(Result result = {true, 0, {}})
    {
        if (pending.isEmpty()) return;
        const Pending p = pending.takeFirst();
        if (result.ok()) {
            QImage image = picture.isNull() ? QImage(p.region.size(), QImage::Format_RGB32) : picture;
            if (picture.isNull()) image.fill(Qt::gray);
            image.copy(QRect(QPoint(), p.region.size())).save(p.file, "PNG");
        }
        p.done(result);
    }
};
