/*
 * Pastes a set of pictures and then text into one app, as a chain of callbacks that hand on a
 * shared Send. received() saves the clipboard, batch() pastes the pictures as a list of files,
 * fallBack() and one() paste them singly if nothing appears, words() pastes the text and finish()
 * has the clipboard put back. After a paste the chain waits until the app shows a change or a
 * limit passes, since an early write would replace what the app has yet to read.
 */
#include "paste/PasterSend.h"

#include "paste/PasterApps.h"
#include "paste/PasterDelivery.h"
#include "paste/PasterPrompt.h"
#include "paste/PasterSteps.h"

#include "base/Files.h"
#include "base/Log.h"
#include "base/Text.h"
#include "base/Time.h"
#include "platform/PermissionProbe.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QUrl>
#include <QUuid>

#include <memory>

namespace PasterSend {
namespace {

// In seconds, as PasterDelivery takes it; the limits below are in milliseconds.
constexpr double kPause = 0.05;
constexpr int kSendLookMs = 30;
constexpr int kBatchMs = 1500;
constexpr int kOneMs = 1000;
constexpr int kWordsMs = 1000;
constexpr int kFolderLifeMs = 60000;

QString& folderForTesting()
{
    static QString folder;
    return folder;
}

// Held by the callbacks through a shared pointer, so it lasts until the last pending step is gone.
struct Send {
    QList<QByteArray> pictures;
    QString text;
    bool ownLine = false;  // the words start on a new line after text in the box
    std::function<void(const QString&)> done;
    qint64 startMs = 0;
    AppRegistry::App app;
    Clipboard::Content saved;
    QList<QUrl> files;
    std::optional<int> baseline;
};
using SendShared = std::shared_ptr<Send>;
using Answer = std::function<void(bool)>;
using Condition = std::function<void(Answer)>;

// Looks at once, then every 0.03 s, until the condition holds or more than the limit has passed.
void look(qint64 since, int limitMs, const Condition& condition, const Answer& then)
{
    // The next look is set only after this one has answered, so looks of one wait never overlap.
    // The limit is tested after a miss: with 1000 ms, a miss at 990 leads to one more look at
    // about 1020.
    condition(PasterSteps::tracked([since, limitMs, condition, then](bool holds) {
        if (holds) then(true);
        else if (Time::nowMs() - since > limitMs) then(false);
        else PasterSteps::after(kSendLookMs, [since, limitMs, condition, then] { look(since, limitMs, condition, then); });
    }));
}

void wait(int limitMs, const Condition& condition, const Answer& then)
{
    look(Time::nowMs(), limitMs, condition, then);
}

// No size is a miss. Without a baseline, having a size at all counts as growth; with a baseline of
// 40, 41 holds and 40 does not.
Condition composerGrew(qint64 pid, std::optional<int> baseline)
{
    return [pid, baseline](Answer answer) {
        PasterPrompt::composerSize(pid, [baseline, answer](std::optional<int> size) {
            answer(size && (!baseline || *size > *baseline));
        });
    };
}

// Asks for a difference from `before`, not for the pasted words themselves; text appearing where
// none could be read counts, while none both times does not.
Condition wordsLanded(qint64 pid, std::optional<QString> before)
{
    return [pid, before](Answer answer) {
        PasterPrompt::promptText(pid, [before, answer](const std::optional<QString>& now) {
            answer(now.has_value() != before.has_value() || (now && *now != *before));
        });
    };
}

void finish(const SendShared& s, bool seen)
{
    // Settles the save() made in received(); the count lets a copy made before the restore runs
    // stay on the clipboard.
    PasterSteps::restore(s->saved, Clipboard::shared().changeCount());
    const qint64 ms = Time::nowMs() - s->startMs;
    const QString suffix = seen ? QString() : QStringLiteral(", words not seen landing");
    Log::line(QStringLiteral("send: %1 pictures + %2 characters in %3ms%4")
                  .arg(s->pictures.size())
                  .arg(Text::graphemeCount(s->text))
                  .arg(ms)
                  .arg(suffix));
    s->done(QStringLiteral("%1ms%2").arg(ms).arg(suffix));
}

void words(const SendShared& s)
{
    PasterPrompt::promptText(s->app.pid, PasterSteps::tracked([s](const std::optional<QString>& before) {
        if (s->text.isEmpty()) {
            finish(s, true);
            return;
        }
        // Words after text already in the box start on a line of their own.
        const bool after = s->ownLine && before && !before->isEmpty() && !before->endsWith(QLatin1Char('\n'));
        // With "Hi" in the box the text goes in as a newline and the words; after "Hi" and a
        // newline, or in an empty box, it goes in as it is.
        PasterSteps::write(Clipboard::textContent(after ? QLatin1Char('\n') + s->text : s->text));
        PasterSteps::keystroke(s->app, [s, before](bool) {
            wait(kWordsMs, wordsLanded(s->app.pid, before), [s](bool seen) { finish(s, seen); });
        });
    }));
}

// Takes one picture and calls itself for the next, ending in words(). The size is measured anew
// each time, as earlier pictures have raised it; a picture that does not show within a second does
// not stop the rest.
void one(const SendShared& s, int i)
{
    if (i >= s->pictures.size()) {
        words(s);
        return;
    }
    PasterPrompt::composerSize(s->app.pid, PasterSteps::tracked([s, i](std::optional<int> baseline) {
        PasterSteps::write(PasterSteps::pngContent(s->pictures[i]));
        PasterSteps::keystroke(s->app, [s, i, baseline](bool) {
            wait(kOneMs, composerGrew(s->app.pid, baseline), [s, i](bool) { one(s, i + 1); });
        });
    }));
}

// Files that did not show: one more measure first, as the batch may have landed just late.
void fallBack(const SendShared& s)
{
    composerGrew(s->app.pid, s->baseline)(PasterSteps::tracked([s](bool grew) {
        if (grew) {
            words(s);
            return;
        }
        Log::line(QStringLiteral("send: Claude showed nothing for %1 files at once; pasting them one by one").arg(s->files.size()));
        // Goes through the pictures themselves, so one whose file could not be written is pasted
        // here too.
        one(s, 0);
    }));
}

void writeFiles(const SendShared& s)
{
    const QString folder = !folderForTesting().isEmpty()
        ? folderForTesting()
        : QDir::tempPath() + QStringLiteral("/tavlin-send-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    if (QDir().mkpath(folder)) QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    for (int n = 1; n <= s->pictures.size(); ++n) {
        const QString path = folder + QStringLiteral("/picture-%1.png").arg(n);
        if (Files::writeAtomic(path, s->pictures[n - 1], Files::Private)) s->files << QUrl::fromLocalFile(path);
    }
    // Claude reads the pictures after the paste, so they stay a minute; a quit before
    // then takes them along rather than leaving them to the next start's sweep.
    auto atQuit = std::make_shared<QMetaObject::Connection>();
    if (QCoreApplication* app = QCoreApplication::instance())
        *atQuit = QObject::connect(app, &QCoreApplication::aboutToQuit, app, [folder] { QDir(folder).removeRecursively(); });
    PasterSteps::after(kFolderLifeMs, [folder, atQuit] {
        // Ends the quit handler along with the folder, so handlers do not pile up over many sends.
        QObject::disconnect(*atQuit);
        QDir(folder).removeRecursively();
    });
}

void batch(const SendShared& s)
{
    writeFiles(s);
    PasterPrompt::composerSize(s->app.pid, PasterSteps::tracked([s](std::optional<int> baseline) {
        s->baseline = baseline;
        if (s->files.isEmpty()) {
            words(s);
            return;
        }
        QByteArray list;
        for (const QUrl& url : s->files) list += url.toEncoded() + "\r\n";
        PasterSteps::write({{QStringLiteral("text/uri-list"), list}});
        PasterSteps::keystroke(s->app, [s](bool) {
            wait(kBatchMs, composerGrew(s->app.pid, s->baseline), [s](bool grew) {
                // Growth from 40 to 44 moves on to the words, and a steady 40 to fallBack().
                // Without a baseline a miss proves nothing, and pasting again could double the
                // pictures.
                if (grew || !s->baseline) words(s);
                else fallBack(s);
            });
        });
    }));
}

void received(const SendShared& s, const std::optional<AppRegistry::App>& app)
{
    if (!app) {
        s->done(QStringLiteral("Claude isn't running"));
        return;
    }
    if (!PermissionProbe::shared().accessibility()) {
        s->done(QStringLiteral("needs ") + PasterApps::permissionName());
        return;
    }
    s->app = *app;
    // Saved only after the checks above, as each save() needs a restore() or release() and the
    // early returns make neither.
    s->saved = PasterSteps::save();
    if (!PasterApps::isClaude(*app)) {
        batch(s);
        return;
    }
    PasterPrompt::focusPrompt(app->pid, PasterSteps::tracked([s](const QString&) { batch(s); }));
}

}  // namespace

void pastePicturesAndText(const QList<QByteArray>& pictures, const QString& text,
                          std::function<void(const QString&)> done, Options options)
{
    auto s = std::make_shared<Send>();
    s->pictures = pictures;
    s->text = text;
    s->ownLine = options.ownLine;
    s->done = std::move(done);
    // Taken before the app is brought forward, so the reported time includes that wait.
    s->startMs = Time::nowMs();
    PasterDelivery::pickTarget(kPause, [s](const std::optional<AppRegistry::App>& app) { received(s, app); }, options.forward);
}

void setSendFolderForTesting(const QString& folder)
{
    folderForTesting() = folder;
}

}  // namespace PasterSend
