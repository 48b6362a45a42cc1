/*
 * Lays out an engine root in steps that can be repeated: folders, then the link, then the persona,
 * and a line on standard output once all are there. A step that fails ends the process through
 * fail(), leaving the earlier ones in place.
 */
#include "Install.h"

#include "Io.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

int install(const QString& root, const QString& self)
{
    if (root.isEmpty()) fail(2, QStringLiteral("usage: vesk-standin --install <engine root>"));
    const QString bin = root + QStringLiteral("/bin");
    const QString chat = root + QStringLiteral("/agents/chat");
    if (!QDir().mkpath(bin) || !QDir().mkpath(chat)) fail(1, QStringLiteral("vesk-standin: cannot create folders in ") + root);

    const QString program = bin + QStringLiteral("/vesk");
    // exists() follows links and reports false for a dangling one, so isSymLink() is asked too;
    // QFile::link does not replace an existing name.
    if (QFileInfo(program).isSymLink() || QFileInfo::exists(program)) QFile::remove(program);
    if (!QFile::link(self, program)) fail(1, QStringLiteral("vesk-standin: cannot link ") + program);

    const QString persona = chat + QStringLiteral("/persona.md");
    if (!QFileInfo::exists(persona))
        put(chat, QStringLiteral("persona.md"),
            "# Assistant\n\n> Your assistant: answers you in the team chat and keeps an eye on your missions.\n");
    // put() reports no failure, so the result is checked on disk.
    if (!QFileInfo(persona).isFile()) fail(1, QStringLiteral("vesk-standin: cannot write ") + persona);

    const QByteArray said = (QStringLiteral("engine root ") + QDir(root).absolutePath() + QStringLiteral(": bin/vesk, agents/chat/persona.md\n")).toUtf8();
    std::fwrite(said.constData(), 1, size_t(said.size()), stdout);
    return 0;
}
