#pragma once
#include <QList>
#include <QMap>
#include <QString>

class QObject;
#include <functional>
#include <optional>

// The tray item's menu as data: every row with its title, kind and state, in
// the order shown, built afresh each time the menu opens. The widget only
// draws these rows, so tests check the menu here.
namespace MenuContent {

enum class Kind { button, toggle, text, separator, submenu, choice, section };

struct Row {
    QString id;      // stable key, so a redraw of an open menu updates rows in place
    Kind kind = Kind::button;
    QString title;
    QString keys;    // a shortcut as Qt writes it ("Ctrl+,"), or empty
    bool enabled = true;
    bool visible = true;
    bool checked = false;
    std::function<void()> action;  // a toggle's action flips it; a choice's picks it
    QList<Row> children;           // a submenu's rows
};

struct Lens {
    QString name;
    QString summary;
};

struct AgentEntry {
    QString name;   // the agent's folder name
    QString title;  // its mission's title, the persona for "chat", else the capitalised name
};

// Everything the menu shows, read from the models when it opens.
struct State {
    QString appName;
    std::optional<QString> callWith;      // whom a call in progress is with
    QString personaName;
    QString accessLabel;
    bool talkKeysOn = false;
    bool overlayVisible = false;
    QList<AgentEntry> agents;
    std::optional<QString> agentMode;
    bool expanderTrusted = false;
    bool expanderEnabled = false;
    QList<Lens> lenses;                   // the active lenses, in any order
    QMap<QString, QString> abbreviations; // lens name → its trigger, from the lenses folder
    bool canCapture = false;
    bool screenshotKeysOn = false;
    QString keysLabel;
    bool circleAsk = false;               // "labs.circleAsk"
    bool askAfterCapture = false;
    QString captureMode;                  // "area" or "draw"
    bool numberPictures = true;           // "screenshots.number"
    bool accessibility = false;
    bool screen = false;
};

// What the rows do.
struct Actions {
    std::function<void()> showCall;  // brings the call's window forward
    std::function<void(bool)> setTalkKeysOn;
    std::function<void()> startGuide, toggleCommands, toggleUsage, openSettings, openSetupChecklist, composeFeedback;
    std::function<void(bool)> setOverlayVisible;
    std::function<void(const std::optional<QString>&)> setAgentMode;
    std::function<void(const QString&)> openAgentChat;
    std::function<void(bool)> setExpanderEnabled;
    std::function<void()> askForShortcuts;
    std::function<void()> openLenses;
    std::function<void(bool)> setScreenshotKeysOn, setAskAfterCapture;
    std::function<void(const QString&)> setCaptureMode;
    std::function<void()> allowScreenshots, resetPictureNumbering, allowAccessibility, openPermissions, quit;
};

QList<Row> rows(const State& state, const Actions& actions);

// A lens's trigger: its abbreviation, else ";" and its name.
QString trigger(const QString& lens, const QMap<QString, QString>& abbreviations);
// "abbreviations.json" in the lenses folder of the data folder: lens name → abbreviation.
QString abbreviationsFile();
// Its entries that are text; nothing when it is missing, unreadable or no JSON object.
QMap<QString, QString> readAbbreviations();

// The state and actions of the running program (its models, and the parts not built yet).
State current();
Actions live();
// Calls `follow` whenever a setting that current() reads changes, while `context` lives.
void followSettings(const QObject* context, const std::function<void()>& follow);

// The row with that id, searched through submenus; nullptr when none.
const Row* find(const QList<Row>& rows, const QString& id);

}  // namespace MenuContent
