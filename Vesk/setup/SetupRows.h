#pragma once
#include <QList>
#include <QString>
#include <optional>

class KokoroInstaller;
class SetupModel;

// What the setup checklist shows, as data: its rows, the Kokoro voices row,
// its texts. The window only draws these.
namespace SetupRows {

struct Row {
    QString id;                // "claude", "signin", "uv", "microphone", "permissions"
    std::optional<int> step;   // written before the title
    bool done = false;
    QString title;
    QString why;               // empty: no line
    QString command;           // shown with "Copy" while not done; empty: none
    QString button;            // runs the command in a terminal (or allows, for permissions)
    QString waiting;           // shown instead of the button
    bool operator==(const Row&) const = default;
};

// The Kokoro installer as the row reads it.
struct Kokoro {
    bool running = false;
    bool preparing = false;
    double fraction = 0;
    std::optional<QString> failed;
    bool modelFile = false;  // model.onnx is in the Kokoro folder
    bool readyFlag = false;  // "kokoro.ready"
    static Kokoro of(const KokoroInstaller& installer);
};

struct KokoroRow {
    enum class Shows { progress, preparing, text };
    bool done = false;
    Shows shows = Shows::text;
    QString text;             // the description, or the progress line
    double fraction = 0;
    std::optional<QString> failed;
    QString button;           // "Download", "Test" or none
    QString waiting;          // "After uv" or none
    bool operator==(const KokoroRow&) const = default;
};

QList<Row> needed(const SetupModel& model);   // Claude Code, sign-in, uv
Row microphone(const SetupModel& model);
Row permissions(const SetupModel& model);
KokoroRow kokoro(const SetupModel& model, const Kokoro& installer);

QString heading();
QString intro();
QString neededHeading();
QString talkHeading();
QString closeText(const SetupModel& model);  // "Done" or "Later"
QString hint();                              // shown while not ready

}  // namespace SetupRows
