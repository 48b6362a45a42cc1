#include "shell/CommandLine.h"

#include "app/DevMode.h"
#include "app/Flavor.h"
#include "platform/AppInfo.h"
#include "shell/DeveloperModes.h"
#include "shell/QuindleLink.h"

#include <cstdio>

namespace CommandLine {
namespace {

struct Flag {
    const char* name;
    enum Value { none, required, optional } value;
    const char* help;
};

// The window flags, as the help lists them.
const Flag flags[] = {
    {"--team-chat", Flag::none, "open team chat"},
    {"--mission", Flag::required, "open the hub at a mission, by its name or title (\"shelf\": Recently Deleted)"},
    {"--fleet", Flag::optional, "open the fleet chart (outline, board, org, teams, radial or table)"},
    {"--history", Flag::none, "open Claude's history"},
    {"--usage", Flag::none, "open usage and limits"},
    {"--settings", Flag::optional, "open Settings, at a pane by name (general, chats, voice, ...)"},
    {"--mirel", Flag::none, "name and set up the assistant"},
    {"--lenses", Flag::none, "edit lenses"},
    {"--checklist", Flag::required, "open the task board of a repository"},
    {"--dock-open", Flag::none, "open the dock"},
};

// What Qt itself takes from the command line (one dash or two), and whether a value follows.
const std::pair<const char*, bool> qtOptions[] = {
    {"platform", true}, {"platformpluginpath", true}, {"platformtheme", true}, {"plugin", true},
    {"qwindowgeometry", true}, {"qwindowicon", true}, {"qwindowtitle", true}, {"display", true},
    {"geometry", true}, {"title", true}, {"name", true}, {"style", true}, {"stylesheet", true},
    {"session", true}, {"visual", true}, {"reverse", false}, {"widgetcount", false}, {"nograb", false},
    {"dograb", false}, {"sync", false}, {"testability", false},
};

const Flag* windowFlag(const QString& argument)
{
    for (const Flag& f : flags)
        if (argument == QLatin1String(f.name)) return &f;
    return nullptr;
}

// 0: not Qt's; 1: Qt's, alone; 2: Qt's, with the next argument as its value.
int qtOption(const QString& argument)
{
    QString bare = argument.startsWith(QLatin1String("--")) ? argument.mid(2) : argument.mid(1);
    if (bare.startsWith(QLatin1String("qmljsdebugger="))) return 1;
    const qsizetype equals = bare.indexOf(QLatin1Char('='));
    const bool inline_ = equals > 0;
    if (inline_) bare.truncate(equals);
    for (const auto& [name, valued] : qtOptions)
        if (bare == QLatin1String(name)) return valued && !inline_ ? 2 : 1;
    return 0;
}

QString helpText()
{
    QString out = QStringLiteral("Usage: Vesk [flag ...] [link ...]\n\n")
        + QStringLiteral("Starts %1, or hands the flags and links to the copy that runs.\n\n").arg(Flavor::current().name())
        + QStringLiteral("Flags:\n");
    for (const Flag& f : flags) {
        QString left = QString::fromLatin1(f.name);
        if (f.value == Flag::required) left += QStringLiteral(" <value>");
        if (f.value == Flag::optional) left += QStringLiteral(" [value]");
        out += QStringLiteral("  %1%2\n").arg(left, -26).arg(QString::fromUtf8(f.help));
    }
    out += QStringLiteral("  %1%2\n").arg(QStringLiteral("--edition=<name>"), -26).arg(QStringLiteral("start as tromble, ostrilla or tavlin"));
    out += QStringLiteral("  %1%2\n").arg(QStringLiteral("--help"), -26).arg(QStringLiteral("print this help and end"));
    out += QStringLiteral("  %1%2\n").arg(QStringLiteral("--version"), -26).arg(QStringLiteral("print the version and end"));
    out += QStringLiteral("\nLinks: %1://chat/mission/<name>, %1://chat/mirel, %1://chat/dm/<id>, %1://agent/<person>\n")
               .arg(QuindleLink::scheme());
    return out;
}

}  // namespace

Checked check(const QStringList& arguments)
{
    // A developer mode takes everything after its flag, and so does the fleet renderer.
    if (DevMode::pick(DeveloperModes::table(), arguments)) return {};
    const qsizetype shots = arguments.indexOf(QStringLiteral("--fleet-shots"));
    const QStringList checked = shots >= 0 && shots + 1 < arguments.size() ? arguments.mid(0, shots) : arguments;
    if (checked.contains(QStringLiteral("--help")) || checked.contains(QStringLiteral("-h")))
        return {Verdict::help, helpText(), 0};
    if (checked.contains(QStringLiteral("--version")))
        return {Verdict::version, QStringLiteral("Vesk %1 (%2)\n").arg(AppInfo::version(), Flavor::current().rawValue()), 0};
    for (qsizetype i = 0; i < checked.size(); ++i) {
        const QString& argument = checked.at(i);
        if (!argument.startsWith(QLatin1Char('-')) || argument == QLatin1String("-")) continue;
        // Last, with no folder after it, the program starts as usual.
        if (argument == QLatin1String("--fleet-shots")) continue;
        if (const Flag* f = windowFlag(argument)) {
            const bool next = i + 1 < checked.size();
            // A required value is taken whatever it is; an optional one when it is no flag.
            if (next && (f->value == Flag::required || (f->value == Flag::optional && !checked.at(i + 1).startsWith(QLatin1Char('-')))))
                ++i;
            continue;
        }
        if (const int qt = qtOption(argument)) {
            if (qt == 2) ++i;
            continue;
        }
        return {Verdict::error,
                QStringLiteral("Vesk: unknown flag %1\nTry 'Vesk --help' for the flags.\n").arg(argument), 2};
    }
    return {};
}

int answer(const Checked& checked)
{
    const QByteArray text = checked.text.toLocal8Bit();
    std::FILE* to = checked.verdict == Verdict::error ? stderr : stdout;
    std::fwrite(text.constData(), 1, size_t(text.size()), to);
    std::fflush(to);
    return checked.status;
}

}  // namespace CommandLine
