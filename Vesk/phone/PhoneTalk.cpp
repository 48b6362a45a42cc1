/*
 * Holds what calls need around the talking itself: fixed phrases, a test for the agent hearing
 * itself, a check that the phone can reach this computer, and a trace log. `tailnetCheck` runs its
 * questions through `tailscale`, which finds the program through `tailscaleProgram`, and stops at
 * the first one that fails. Failures come back as values: empty text, nothing, or a problem text
 * for the user.
 */
#include "phone/PhoneTalk.h"

#include "agents/Vesk.h"
#include "app/Flavor.h"
#include "base/Files.h"
#include "base/FilesGuard.h"
#include "base/Json.h"
#include "base/Log.h"
#include "base/Proc.h"
#include "base/Text.h"
#include "base/Time.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>
#include <QStringList>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PhoneTalk {

namespace {

// Splits at every character that is neither letter nor digit, apostrophes included: "Don't go!"
// gives "don", "t", "go". Both sides of isEcho are split this way, so they still match.
QStringList words(const QString& text)
{
    QStringList out;
    QString word;
    for (const QChar c : text.toLower()) {
        if (c.isLetterOrNumber()) {
            word += c;
        } else if (!word.isEmpty()) {
            out << word;
            word.clear();
        }
    }
    if (!word.isEmpty()) out << word;
    return out;
}

}  // namespace

QString hourQuestion(int hour)
{
    if (hour < 5) return QStringLiteral("you're up late. What's going on?");
    if (hour < 12) return QStringLiteral("good morning. What's up?");
    if (hour < 18) return QStringLiteral("how's your afternoon?");
    return QStringLiteral("how was your day?");
}

QString endMark()
{
    return QStringLiteral("[[END_CALL]]");
}

bool isEcho(const QString& heard, const QString& said)
{
    const QStringList heardWords = words(heard);
    const QStringList saidWords = words(said);
    if (heardWords.isEmpty() || saidWords.isEmpty()) return false;
    // The said words become a set while the heard ones stay a list, so a repeated heard word
    // counts each time. Said "the dog", heard "the dog the cat ran": 3 of 5 are found, 30 >= 30,
    // an echo.
    const QSet<QString> known(saidWords.begin(), saidWords.end());
    qsizetype found = 0;
    for (const QString& w : heardWords)
        if (known.contains(w)) ++found;
    // 60 % in whole numbers, so 3 of 5 counts and no rounding decides it.
    return found * 10 >= heardWords.size() * 6;
}

namespace {

constexpr int tailscaleLimitMs = 5000;
const QString serverPort = QStringLiteral("8787");

}  // namespace

std::optional<QString> tailscaleProgram()
{
    // With an empty folder list Qt would search this process's own PATH instead.
    const QString found = QStandardPaths::findExecutable(QStringLiteral("tailscale"), Vesk::path().split(u':', Qt::SkipEmptyParts));
    if (found.isEmpty()) return std::nullopt;
    return found;
}

QCoro::Task<QString> tailscale(QStringList args)
{
    const auto program = tailscaleProgram();
    if (!program) co_return QString();
    ProcOptions options;
    options.env.insert(QStringLiteral("PATH"), Vesk::path());
    options.env.insert(QStringLiteral("TAILSCALE_BE_CLI"), QStringLiteral("1"));
    // Error text is joined to the output so that tailnetCheck can quote what the program said when
    // the answer is not JSON.
    options.mergeErr = true;
    options.timeoutMs = tailscaleLimitMs;
    const ProcResult result = co_await Proc::run(*program, args, options);
    // The exit code is not looked at; callers judge by the text, and empty text stands for no
    // usable answer.
    if (!result.started || !result.outUtf8) co_return QString();
    co_return result.out;
}

QCoro::Task<TailnetCheck> tailnetCheck()
{
    // Ends a check with the host unset, which keeps exactly one of the two fields filled. The log
    // gets the short technical text, the user the advice.
    const auto problem = [](const QString& log, const QString& text) {
        Log::line(log);
        return TailnetCheck{std::nullopt, text};
    };
    // Tested apart, since `tailscale` returns empty text for a missing program just as for one
    // that could not start.
    if (!tailscaleProgram())
        co_return problem(QStringLiteral("talk link: no tailscale program on the PATH"),
                          QStringLiteral("Calls need Tailscale on this computer and your phone, so only your devices can "
                                         "reach it. Install it from tailscale.com, sign in on both, then send /talk again."));

    // Argument lists made before the awaits: g++ 12 cannot keep a braced list in a coroutine's frame.
    const QStringList statusArgs = QStringList() << QStringLiteral("status") << QStringLiteral("--json");
    const QStringList serveArgs = QStringList() << QStringLiteral("serve") << QStringLiteral("status");
    const QString statusText = co_await tailscale(statusArgs);
    const auto status = Json::parseObject(statusText.toUtf8());
    if (!status) {
        const QStringList lines = statusText.split(u'\n', Qt::SkipEmptyParts);
        const QString first = lines.isEmpty() ? QStringLiteral("no answer") : lines.first();
        co_return problem(QStringLiteral("talk link: Tailscale status didn't answer: ") + Text::graphemeCut(first, 160),
                          QStringLiteral("Couldn't ask Tailscale on your computer (it said: ") + Text::graphemeCut(first, 120) +
                              QStringLiteral("). Is tailscaled running?"));
    }

    // A missing or non-text state becomes "?", which is not "Running" and so ends in the problem
    // below.
    const QJsonValue backend = status->value(QStringLiteral("BackendState"));
    const QString state = backend.isString() ? backend.toString() : QStringLiteral("?");
    if (state != QLatin1String("Running"))
        co_return problem(QStringLiteral("talk link: Tailscale is ") + state,
                          QStringLiteral("Tailscale is off on your computer (") + state +
                              QStringLiteral("), so your phone can't reach it. Turn it on (tailscale up), then send /talk again."));

    const QString serve = co_await tailscale(serveArgs);
    // Searches the listing for ":8787" as plain text, so empty output also ends here.
    if (!serve.contains(u':' + serverPort))
        co_return problem(QStringLiteral("talk link: Tailscale is running, but serve doesn't send HTTPS to :") + serverPort,
                          QStringLiteral("The talk page needs HTTPS on your tailnet (Safari only lets a page use the mic "
                                         "over HTTPS). One-time setup, in a terminal on this computer:\n\ntailscale serve --bg ") +
                              serverPort + QStringLiteral("\n\nThen send /talk again."));

    const QJsonValue self = status->value(QStringLiteral("Self"));
    // Without a Self object the value is null, fails the text test below and leads to the last
    // problem.
    const QJsonValue dns = self.isObject() ? self.toObject().value(QStringLiteral("DNSName")) : QJsonValue();
    if (dns.isString() && !dns.toString().isEmpty()) {
        Log::line(QStringLiteral("talk link: Tailscale running, serve on :") + serverPort + QStringLiteral(", host ok"));
        QString host = dns.toString();
        // A full DNS name may be written with a closing dot for the root: "desk.tailnet." becomes
        // "desk.tailnet".
        if (host.endsWith(u'.')) host.chop(1);
        co_return TailnetCheck{host, std::nullopt};
    }
    co_return problem(QStringLiteral("talk link: Tailscale has no name for this computer"),
                      QStringLiteral("Tailscale is on, but it has no name for this computer yet (MagicDNS off?). Turn on "
                                     "MagicDNS and HTTPS in the Tailscale admin, then send /talk again."));
}

QString traceFile()
{
    return Flavor::ownHome() + QStringLiteral("/phone/trace.log");
}

void trace(const QString& text)
{
    QString flat = text;
    flat.replace(u'\n', u' ');
    const QByteArray line =
        (Time::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + QStringLiteral("  ") + flat + u'\n').toUtf8();

    const QString path = traceFile();
    const QString folder = QFileInfo(path).path();
    // The mkdir below makes one level only, so the folder's parent has to be there first.
    Files::makeFolder(QFileInfo(folder).path());
    // The calls' words are private: the folder is the owner's alone from the start.
    if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST) return;

    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    // The new line counts too: 1,048,500 bytes plus 100 pass 1,048,576, so the old file is moved
    // aside first. An empty file is never moved, even for a line longer than the limit.
    if (::stat(name.constData(), &info) == 0 && info.st_size > 0 && info.st_size + line.size() > traceLimit)
        ::rename(name.constData(), QFile::encodeName(path + QStringLiteral(".1")).constData());

    const int fd = ::open(name.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return;
    (void)Files::writeAll(fd, line);
    ::close(fd);
}

}  // namespace PhoneTalk
