/*
 * Builds a session's menu entries and carries them out through the desktop, the clipboard, a
 * terminal or the Claude app. Opening in the app asks the engine first, maps its answer to an
 * outcome, and then either follows a link or shows an alert whose first button goes on. Terminal
 * actions pass through quoting and an optional change of folder before they run. A separate
 * function at the end launches the companion application or explains that it is missing.
 */
#include "history/SessionActions.h"

#include "agents/EngineRead.h"
#include "base/Json.h"
#include "base/Log.h"
#include "platform/Alerts.h"
#include "platform/Clipboard.h"
#include "platform/DesktopApps.h"
#include "platform/Terminal.h"
#include "platform/Workspace.h"

#include <QFileInfo>

namespace SessionActions {
namespace {

// The engine's answer must not hold the menu for ever.
constexpr int kAppSessionLimitMs = 30 * 1000;

}  // namespace

QList<HistoryMenuItem> items(const HistorySession& session, bool dev)
{
    // The actions capture copies, not the reference: a click can come after the caller's session
    // object is gone.
    QList<HistoryMenuItem> out{HistoryMenuItem::action(
        QStringLiteral("Open in Claude"), [session] { openInClaude(session); },
        QStringLiteral("Opens this session in the Claude app, if it's one the app knows (sessions started in Terminal aren't)"))};
    if (!dev) return out;
    out << HistoryMenuItem::separator();
    out << HistoryMenuItem::action(QStringLiteral("New Claude session in this folder"), [project = session.project] {
        // Without a valid link the click does nothing.
        if (const auto link = newSessionLink(project)) Workspace::shared().openUrl(*link);
    });
    out << HistoryMenuItem::action(QStringLiteral("Copy session ID"), [id = session.id] { Clipboard::shared().setText(id); });
    out << HistoryMenuItem::action(QStringLiteral("Show transcript in File Manager"),
                                   [path = session.path] { Workspace::shared().reveal(path); });
    out << HistoryMenuItem::action(QStringLiteral("Resume in Terminal"),
                                   [session] { terminal(resumeCommand(session), session.project); });
    return out;
}

// Sorts the engine's answer by what it can prove. A "here" of false is checked first, so {"here":
// false, "id": "x"} gives otherAccount and leaves `appId` untouched. Otherwise a string "id" gives
// openInApp, and whatever remains, including output that is no JSON object, becomes the import
// offer.
Outcome outcomeOf(const QByteArray& out, QString* appId)
{
    const auto object = Json::parseObject(out);
    if (!object) return Outcome::importOffer;
    const QJsonValue here = object->value(QStringLiteral("here"));
    // Only a real boolean false counts; a missing "here" or one of another type goes on to the id
    // check.
    if (here.isBool() && !here.toBool()) return Outcome::otherAccount;
    const QJsonValue id = object->value(QStringLiteral("id"));
    if (id.isString()) {
        if (appId) *appId = id.toString();
        return Outcome::openInApp;
    }
    return Outcome::importOffer;
}

void openInClaude(const HistorySession& session, std::function<void(std::optional<Outcome>)> done)
{
    EngineRead::Options options;
    options.timeoutMs = kAppSessionLimitMs;
    // Session and `done` are captured by value because the answer arrives after this function's
    // arguments may be gone.
    EngineRead::run({QStringLiteral("app-session"), session.id}, [session, done](const EngineRead::Answer& answer) {
        if (!answer.ran) {
            // An empty outcome tells the caller that the engine gave no answer, which differs from
            // an answer that leads to the import offer.
            if (done) done(std::nullopt);
            return;
        }
        QString appId;
        const Outcome outcome = outcomeOf(answer.out, &appId);
        switch (outcome) {
        case Outcome::otherAccount: {
            const int button = Alerts::shared().show(
                {QStringLiteral("This session is in another Claude account's sidebar"),
                 QStringLiteral("The Claude app keeps one sidebar per account, so it can't open it while you're signed in "
                                "to this one. You can go on with it in Terminal instead: same conversation, on your current login."),
                 {QStringLiteral("Resume in Terminal"), QStringLiteral("Cancel")}});
            // The number is the button's place in the list above, so 0 is "Resume in Terminal";
            // reordering the buttons would change what this runs.
            if (button == 0) terminal(resumeCommand(session), session.project);
            break;
        }
        // Uses the id from the engine's answer, whereas the import link below carries the
        // session's own id.
        case Outcome::openInApp: open(QStringLiteral("claude://code/continue?session=") + appId); break;
        case Outcome::importOffer: {
            const int button = Alerts::shared().show(
                {QStringLiteral("Bring this session into the Claude app?"),
                 QStringLiteral("It was started outside the app (in Terminal). The Claude app can import it and open it "
                                "there; the original stays as it is."),
                 {QStringLiteral("Import and open"), QStringLiteral("Cancel")}});
            if (button == 0) open(QStringLiteral("claude://resume?session=") + session.id);
            break;
        }
        }
        // Runs after the alert has returned and its choice was acted on. It reports the outcome
        // found, not which button was pressed or whether a link opened.
        if (done) done(outcome);
    }, options);
}

QString quote(const QString& text)
{
    // Nothing can be escaped inside single quotes in sh, so each quote closes the string, adds an
    // escaped quote and opens it again: it's becomes 'it'\''s'. The copy is needed because
    // replace() edits in place.
    return QLatin1Char('\'') + QString(text).replace(QLatin1String("'"), QLatin1String("'\\''")) + QLatin1Char('\'');
}

QString shellLine(const QString& command, const QString& folder)
{
    // With && the command does not run if cd fails, for example when the folder vanishes after
    // this check. A folder already gone drops the cd, and the command runs wherever the terminal
    // starts.
    if (!folder.isEmpty() && QFileInfo::exists(folder)) return QStringLiteral("cd ") + quote(folder) + QStringLiteral(" && ") + command;
    return command;
}

QString resumeCommand(const HistorySession& session)
{
    return QStringLiteral("claude --resume ") + quote(session.id);
}

void terminal(const QString& command, const QString& folder)
{
    QString error;
    if (!Terminal::shared().run(shellLine(command, folder), &error))
        Log::line(QStringLiteral("history: Terminal: ") + error);
}

std::optional<QUrl> newSessionLink(const QString& project)
{
    // Everything but unreserved characters and "/" is encoded, so a folder with
    // "&", "#" or "+" in its name stays one value.
    const QUrl url = QUrl::fromEncoded("claude://code/new?folder=" + QUrl::toPercentEncoding(project, "/"), QUrl::StrictMode);
    if (!url.isValid()) return std::nullopt;
    return url;
}

bool open(const QString& link)
{
    const QUrl url(link, QUrl::StrictMode);
    // A bare text such as notes.txt parses as a valid relative URL, so validity alone is not
    // enough; the scheme check turns it away.
    if (!url.isValid() || url.scheme().isEmpty()) return false;
    return Workspace::shared().openUrl(url);
}

}  // namespace SessionActions

namespace Ambrevive {

void open()
{
    // An empty result from the lookup means not installed and leads to the alert instead of a
    // launch.
    const QString entry = DesktopApps::find(desktopId);
    if (!entry.isEmpty()) {
        DesktopApps::shared().launch(entry);
        return;
    }
    Alerts::shared().show(
        {QStringLiteral("Ambrevive isn't installed yet"),
         QStringLiteral("It's Dunmarra's separate app for bringing sessions from another Claude account back into the "
                        "Claude app's sidebar. Until then, you can go on with any of them in Terminal: right-click a "
                        "session → Open in Claude."),
         {QStringLiteral("OK")}});
}

}  // namespace Ambrevive
