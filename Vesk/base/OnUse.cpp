#include "base/OnUse.h"

#include "base/Log.h"

#include <QString>
#include <cstdio>
#include <dlfcn.h>

namespace {

void say(const QString& text)
{
    std::fprintf(stderr, "Vesk: %s\n", text.toLocal8Bit().constData());
    Log::line(QStringLiteral("libraries: ") + text);
}

}  // namespace

bool LibraryOnUse::available()
{
    std::call_once(m_opened, [this] { m_handle = open(m_file, m_package, m_feature); });
    return m_handle != nullptr;
}

void* LibraryOnUse::function(const char* name)
{
    if (!available()) return nullptr;
    return find(m_handle, m_file, name);
}

void* LibraryOnUse::open(const char* path, const char* package, const char* feature)
{
    // Local: the library's names stay out of the process's global scope, where they
    // would meet the definitions that call into it. Now: a missing name shows here,
    // not at some later call.
    void* handle = ::dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const QString from = package ? QStringLiteral(" (package %1)").arg(QString::fromLatin1(package)) : QString();
        say(QStringLiteral("cannot load %1%2: %3; %4 is unavailable")
                .arg(QString::fromLocal8Bit(path), from, QString::fromLocal8Bit(::dlerror()), QString::fromLatin1(feature)));
    }
    return handle;
}

void* LibraryOnUse::find(void* handle, const char* file, const char* name)
{
    void* found = handle ? ::dlsym(handle, name) : nullptr;
    if (!found && handle) say(QStringLiteral("%1 has no %2").arg(QString::fromLocal8Bit(file), QString::fromLatin1(name)));
    return found;
}
