#pragma once
// A stand-in `tailscale` in the test home's ~/.local/bin (first on the children's
// PATH): it prints the files "status" and "serve" of its folder for the two
// questions the program asks.
#include "support/TestHome.h"

#include <QDir>
#include <QFile>

class FakeTailscale {
public:
    FakeTailscale()
    {
        QDir().mkpath(bin());
        write(bin() + "/tailscale",
              "#!/bin/sh\n"
              "here=$(dirname \"$0\")\n"
              "[ \"$TAILSCALE_BE_CLI\" = 1 ] || exit 3\n"
              "case \"$1 $2\" in\n"
              "  'status --json') cat \"$here/ts-status\" 2>/dev/null ;;\n"
              "  'serve status') cat \"$here/ts-serve\" 2>/dev/null ;;\n"
              "esac\n",
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    ~FakeTailscale()
    {
        QFile::remove(bin() + "/tailscale");
        QFile::remove(bin() + "/ts-status");
        QFile::remove(bin() + "/ts-serve");
    }
    void answer(const QByteArray& status, const QByteArray& serve)
    {
        write(bin() + "/ts-status", status, QFile::ReadOwner | QFile::WriteOwner);
        write(bin() + "/ts-serve", serve, QFile::ReadOwner | QFile::WriteOwner);
    }
    // Running, forwarding :8787, named `name`.
    void running(const QByteArray& name = "studio.tail5ca7.ts.net.")
    {
        answer(R"({"BackendState":"Running","Self":{"DNSName":")" + name + R"("}})",
               "https://studio.tail5ca7.ts.net (tailnet only)\n|-- / proxy http://127.0.0.1:8787\n");
    }
    static QString bin() { return TestHome::path() + "/.local/bin"; }

private:
    static void write(const QString& path, const QByteArray& bytes, QFile::Permissions permissions)
    {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(bytes);
        file.close();
        file.setPermissions(permissions);
    }
};
