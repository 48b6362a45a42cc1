/*
 * Decides from the arguments alone whether the program starts, prints an answer or refuses.
 * check() sorts them into a verdict and answer() prints its text and passes on its status. The
 * flag tables feed both the help and the recognition of window flags, so the two agree. mistakes()
 * walks the arguments one by one and can also be called by itself, without the help, version and
 * developer mode handling that check() puts before it.
 */
#include "shell/CommandLine.h"

#include "app/DevMode.h"
#include "app/Features.h"
#include "app/Flavor.h"
#include "fleet/FleetLayout.h"
#include "platform/AppInfo.h"
#include "shell/DeveloperModes.h"
#include "shell/QuindleLink.h"

#include <algorithm>
#include <cstdio>
#include <optional>

namespace CommandLine {
namespace {

// One row drives everything about a window flag: windowFlag() finds it by `name`, mistakes() uses
// `value` to know whether the next argument belongs to it, and the help prints the rest.
struct Flag {
    const char* name;
    enum Value { none, required, optional } value;
    const char* valueName;  // as the help writes it
    const char* help;
    std::optional<Feature> needs;  // listed and taken only where the edition has it
    const char* missing;           // a required value, as its mistake names it
};

// The window flags, as the help lists them.
const Flag flags[] = {
    {"--team-chat", Flag::none, "", "open team chat", std::nullopt, ""},
    {"--mission", Flag::required, "<name>", "open the hub at a mission, by its name or title (\"shelf\": Recently Deleted)",
     std::nullopt, "a mission's name or title, or shelf"},
    {"--fleet", Flag::optional, "[layout]", "open the fleet chart (outline, board, org, teams, radial or table)", std::nullopt, ""},
    {"--history", Flag::none, "", "open Claude's history", std::nullopt, ""},
    {"--usage", Flag::none, "", "open usage and limits", std::nullopt, ""},
    {"--settings", Flag::optional, "[pane]", "open Settings, at a pane by name (general, chats, voice, ...)", std::nullopt, ""},
    {"--mirel", Flag::none, "", "name and set up the assistant", std::nullopt, ""},
    {"--lenses", Flag::none, "", "edit lenses", std::nullopt, ""},
    {"--checklist", Flag::required, "<repo>", "open the task board of a repository", Feature::board, "a repository's folder"},
    {"--dock-open", Flag::none, "", "open the dock", std::nullopt, ""},
};

// The rest of what the help lists, after the window flags.
struct Listed {
    const char* name;  // "--edition=" is the flag, "<name>" its value
    // Joined to the name as it stands, so a value set apart by a space carries that space itself:
    // "--edition=" takes none, "--render" does.
    const char* valueName;
    const char* help;
};
// Only for the help and listedFlags(); mistakes() does not look here, so a row added to this table
// is listed but not thereby accepted.
const Listed others[] = {
    {"--edition=", "<name>", "start as tromble, ostrilla or tavlin"},
    {"--render", " <scene> <file.png>", "draw one view into a PNG picture and end, showing no window"},
    {"--help", "", "print this help and end"},
    {"--version", "", "print the version and end"},
};

// What Qt itself takes from the command line (one dash or two), and whether a value follows.
const std::pair<const char*, bool> qtOptions[] = {
    {"platform", true}, {"platformpluginpath", true}, {"platformtheme", true}, {"plugin", true},
    {"qwindowgeometry", true}, {"qwindowicon", true}, {"qwindowtitle", true}, {"display", true},
    {"geometry", true}, {"title", true}, {"name", true}, {"style", true}, {"stylesheet", true},
    {"session", true}, {"visual", true}, {"reverse", false}, {"widgetcount", false}, {"nograb", false},
    {"dograb", false}, {"sync", false}, {"testability", false},
};

// Matches the whole argument, so "--fleet=org" is not "--fleet". The edition is not looked at
// here, which lets mistakes() say that a flag is not part of this edition instead of calling it
// unknown.
const Flag* windowFlag(const QString& argument)
{
    for (const Flag& f : flags)
        if (argument == QLatin1String(f.name)) return &f;
    return nullptr;
}

// 0: not Qt's; 1: Qt's, alone; 2: Qt's, with the next argument as its value.
int qtOption(const QString& argument)
{
    // The caller passes only arguments that begin with a dash, so dropping one character is right
    // when there are not two.
    QString bare = argument.startsWith(QLatin1String("--")) ? argument.mid(2) : argument.mid(1);
    if (bare.startsWith(QLatin1String("qmljsdebugger="))) return 1;
    const qsizetype equals = bare.indexOf(QLatin1Char('='));
    // A value after an equals sign is already in the argument: "--style=fusion" gives 1, while
    // "--style" gives 2 and claims the argument after it.
    const bool inline_ = equals > 0;
    if (inline_) bare.truncate(equals);
    for (const auto& [name, valued] : qtOptions)
        if (bare == QLatin1String(name)) return valued && !inline_ ? 2 : 1;
    return 0;
}

// A flag that needs no feature belongs to every edition.
bool listedHere(const Flag& f)
{
    return !f.needs || Features::inEdition(*f.needs);
}

QString helpText()
{
    QString out = QStringLiteral("Usage: Vesk [flag ...] [link ...]\n\n")
        + QStringLiteral("Starts %1, or hands the flags and links to the copy that runs.\n\n").arg(Flavor::current().name())
        + QStringLiteral("Flags:\n");
    // Pads the left column to 30 characters; a longer entry is not cut but pushes its help text to
    // the right.
    const auto line = [&out](const QString& left, const char* help) {
        out += QStringLiteral("  %1%2\n").arg(left, -30).arg(QString::fromUtf8(help));
    };
    for (const Flag& f : flags) {
        if (!listedHere(f)) continue;
        QString left = QString::fromLatin1(f.name);
        if (f.value != Flag::none) left += QLatin1Char(' ') + QString::fromLatin1(f.valueName);
        line(left, f.help);
    }
    for (const Listed& l : others) line(QString::fromLatin1(l.name) + QLatin1String(l.valueName), l.help);
    // The single arg() fills all four "%1" with the scheme.
    out += QStringLiteral("\nLinks: %1://chat/mission/<name>, %1://chat/mirel, %1://chat/dm/<id>, %1://agent/<person>\n")
               .arg(QuindleLink::scheme());
    return out;
}

// Nothing comes back both for a valid edition and for an argument that is not about the edition,
// so a caller that must tell them apart has to test the prefix itself.
std::optional<QString> editionMistake(const QString& argument)
{
    static const QString flag = QStringLiteral("--edition=");
    if (argument == QLatin1String("--edition"))
        return QStringLiteral("--edition takes its edition after an equals sign: --edition=tromble, ostrilla or tavlin");
    if (!argument.startsWith(flag) || Flavor::fromRawValue(argument.mid(flag.size()))) return std::nullopt;
    return QStringLiteral("there is no edition “%1”: --edition=tromble, ostrilla or tavlin").arg(argument.mid(flag.size()));
}

// Each mistake gets its own line on the terminal, with one hint after the last: two mistakes print
// three lines. The list is also kept without the prefix.
Checked error(const QStringList& mistakes)
{
    QString text;
    for (const QString& m : mistakes) text += QStringLiteral("Vesk: ") + m + QLatin1Char('\n');
    return {Verdict::error, text + QStringLiteral("Try 'Vesk --help' for the flags.\n"), 2, mistakes};
}

}  // namespace

QStringList mistakes(const QStringList& arguments)
{
    QStringList out;
    // Walked by index because a flag may use up the argument after it, which must then not be
    // judged as a link or a flag.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (const std::optional<QString> wrong = editionMistake(argument)) {
            out << *wrong;
            continue;
        }
        // Only valid editions get this far; without the skip they would end up as unknown flags.
        if (argument.startsWith(QLatin1String("--edition="))) continue;
        // Anything that is not a flag is a link, and must lead somewhere.
        if (!argument.startsWith(QLatin1Char('-')) || argument == QLatin1String("-")) {
            // A lone "-" comes here too and is judged as a link.
            if (const std::optional<QString> wrong = QuindleLink::mistake(argument)) out << *wrong;
            continue;
        }
        // Last, with no folder after it, the program starts as usual.
        if (argument == QLatin1String("--fleet-shots")) continue;
        if (const Flag* f = windowFlag(argument)) {
            const bool next = i + 1 < arguments.size();
            // No `continue` here: the flag's value is still stepped over below, so it is not
            // reported a second time as a bad link.
            if (!listedHere(*f)) out << QStringLiteral("%1 is not part of %2").arg(argument, Flavor::current().name());
            // A required value is taken whatever it is; an optional one when it is no flag.
            if (f->value == Flag::required && !next)
                out << QStringLiteral("%1 needs a value: %2").arg(argument, QString::fromUtf8(f->missing));
            // "--settings --usage" opens Settings without a pane and then reads "--usage" as a
            // flag, but "--checklist --usage" takes "--usage" as the folder.
            if (next && (f->value == Flag::required || (f->value == Flag::optional && !arguments.at(i + 1).startsWith(QLatin1Char('-'))))) {
                ++i;
                if (argument == QLatin1String("--fleet") && !FleetLayout::fromRawValue(arguments.at(i)))
                    out << QStringLiteral("there is no fleet layout “%1”: outline, board, org, teams, radial or table").arg(arguments.at(i));
            }
            continue;
        }
        if (const int qt = qtOption(argument)) {
            // When the value is missing this steps past the end, which simply ends the loop.
            if (qt == 2) ++i;
            continue;
        }
        // A developer mode that did not match lacks its values.
        const QList<DevMode>& modes = DeveloperModes::table();
        const auto mode = std::find_if(modes.begin(), modes.end(), [&](const DevMode& m) { return m.flag == argument; });
        if (mode != modes.end() && mode->takesValues) {
            out << QStringLiteral("%1 needs %2").arg(argument, DeveloperModes::usage(argument));
            break;  // its values are everything after it
        }
        out << QStringLiteral("unknown flag %1").arg(argument);
    }
    return out;
}

Checked check(const QStringList& arguments)
{
    // The edition first: the help and the version would name the wrong one.
    QStringList wrong;
    for (const QString& argument : arguments)
        if (const std::optional<QString> m = editionMistake(argument)) wrong << *m;
    // Edition mistakes are answered alone, because which flags are listed, and the name used in
    // other messages, depend on the running edition.
    if (!wrong.isEmpty()) return error(wrong);
    // A developer mode takes everything after its flag, and so does the fleet renderer.
    if (DevMode::pick(DeveloperModes::table(), arguments)) return {};
    const qsizetype shots = arguments.indexOf(QStringLiteral("--fleet-shots"));
    // With "--usage --fleet-shots out", only "--usage" is checked. With nothing after
    // "--fleet-shots" the whole list is, and mistakes() lets the flag pass.
    const QStringList checked = shots >= 0 && shots + 1 < arguments.size() ? arguments.mid(0, shots) : arguments;
    // Found anywhere in the checked part, help comes before the version and before any mistake, so
    // a command line with an unknown flag still gets the help.
    if (checked.contains(QStringLiteral("--help")) || checked.contains(QStringLiteral("-h")))
        return {Verdict::help, helpText(), 0, {}};
    if (checked.contains(QStringLiteral("--version")))
        return {Verdict::version, QStringLiteral("Vesk %1 (%2)\n").arg(AppInfo::version(), Flavor::current().rawValue()), 0, {}};
    wrong = mistakes(checked);
    if (!wrong.isEmpty()) return error(wrong);
    // The default verdict is start, with no text and status 0.
    return {};
}

QStringList listedFlags()
{
    QStringList out;
    // Filtered by edition just as in the help, so both name the same flags.
    for (const Flag& f : flags)
        if (listedHere(f)) out << QString::fromLatin1(f.name);
    for (const Listed& l : others) out << QString::fromLatin1(l.name);
    return out;
}

int answer(const Checked& checked)
{
    // Converted to the system's own encoding, since the texts hold characters outside ASCII such
    // as curly quotes.
    const QByteArray text = checked.text.toLocal8Bit();
    std::FILE* to = checked.verdict == Verdict::error ? stderr : stdout;
    std::fwrite(text.constData(), 1, size_t(text.size()), to);
    // Flushed at once, so the text is out before the caller acts on the status.
    std::fflush(to);
    return checked.status;
}

}  // namespace CommandLine
