/*
 * Starts the shared installer, waits in short event loops until it is neither running nor
 * preparing, and turns its outcome into an exit status.
 */
#include "shell/InstallKokoroMode.h"

#include "voice/Kokoro.h"
#include "voice/KokoroInstaller.h"

#include <QEventLoop>
#include <QTimer>

namespace InstallKokoroMode {

int run(FILE* out)
{
    const auto print = [out](const QString& line) {
        std::fprintf(out, "%s\n", line.toUtf8().constData());
        std::fflush(out);
    };
    KokoroInstaller& installer = KokoroInstaller::shared();
    installer.start();
    int last = -1;
    const auto finished = [&installer] { return !installer.running() && !installer.preparing(); };
    while (!finished()) {
        // A new loop each turn also drops the last turn's connection, because the loop is its
        // context object.
        QEventLoop loop;
        QTimer::singleShot(500, &loop, &QEventLoop::quit);
        // An installation that ends sooner is not kept waiting for the half second.
        QObject::connect(&installer, &KokoroInstaller::changed, &loop, [&] {
            if (finished()) loop.quit();
        });
        loop.exec();
        if (finished()) break;
        const int percent = int(installer.fraction() * 100);
        // Prints when the tens change: 19 to 20 prints 20%, 20 to 27 nothing. The initial -1
        // counts as 0, so 0 to 9 stay unprinted.
        if (percent / 10 != std::max(last, 0) / 10) {
            print(QString::number(percent) + QLatin1Char('%'));
            last = percent;
        }
    }
    if (const auto failed = installer.failed()) {
        print(*failed);
        return 1;
    }
    print(QStringLiteral("Kokoro is in ") + Kokoro::home());
    return 0;
}

}  // namespace InstallKokoroMode
