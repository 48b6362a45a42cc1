#include "platform/AudioExport.h"

#include "base/Proc.h"

#include <QFile>
#include <QFileInfo>

QString AudioExport::m4aPath(const QString& media)
{
    const QFileInfo info(media);
    return info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".m4a");
}

namespace {

class FfmpegExport final : public AudioExport {
public:
    QCoro::Task<Result> toM4a(QString media) override
    {
        const QString target = m4aPath(media);
        // Exporting onto itself would read a file while truncating it: go through a copy.
        const QString out = target == media ? target + QStringLiteral(".part.m4a") : target;
        // Made private before ffmpeg writes into it: the sound is the user's.
        {
            QFile file(out);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) co_return Result{std::nullopt, file.errorString()};
            file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
        ProcOptions options;
        options.timeoutMs = 120000;
        auto running = Proc::run(QStringLiteral("ffmpeg"),
                                 {QStringLiteral("-y"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), media,
                                  QStringLiteral("-vn"), QStringLiteral("-c:a"), QStringLiteral("aac"), out},
                                 options);
        const ProcResult r = co_await running;
        if (!r.ok() || QFileInfo(out).size() == 0) {
            QFile::remove(out);
            QString why = !r.started ? r.error : r.timedOut ? QStringLiteral("timed out") : r.err.trimmed();
            if (why.isEmpty()) why = QStringLiteral("ffmpeg exited with status ") + QString::number(r.exitCode);
            co_return Result{std::nullopt, why};
        }
        if (out != target) {
            QFile::remove(target);
            if (!QFile::rename(out, target)) {
                QFile::remove(out);
                co_return Result{std::nullopt, QStringLiteral("cannot replace ") + target};
            }
        }
        co_return Result{target, {}};
    }
};

}  // namespace

std::unique_ptr<AudioExport> AudioExport::makeNative() { return std::make_unique<FfmpegExport>(); }
