// The desktop's way of opening links: a web or mail link that no program here
// would open is refused before it goes out, so the caller can say so.
#include "platform/Workspace.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

namespace {

void writeScript(const QString& path, const QByteArray& body)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n" + body);
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

}  // namespace

TEST(Workspace, AWebOrMailLinkNoProgramOpensIsRefused)
{
    const QByteArray path = qgetenv("PATH"), browser = qgetenv("BROWSER");
    const QString bin = TestHome::path() + "/bin";
    QDir().mkpath(bin);
    qputenv("PATH", bin.toUtf8());
    qunsetenv("BROWSER");
    const std::unique_ptr<Workspace> workspace = Workspace::makeNative();

    // xdg-open is there, but nothing for it to hand the link to.
    writeScript(bin + "/xdg-open", "echo \"$1\" >> \"$0.asked\"\n");
    writeScript(bin + "/xdg-mime", "exit 0\n");
    EXPECT_FALSE(workspace->openUrl(QUrl("mailto:feedback@quindle.example")));
    EXPECT_FALSE(workspace->openUrl(QUrl("https://quindle.example/feedback/")));

    // A browser on the path, or the desktop's default for the scheme: it would go out.
    writeScript(bin + "/xdg-mime", "[ \"$3\" = x-scheme-handler/mailto ] && echo mail.desktop\nexit 0\n");
    EXPECT_TRUE(workspace->hasProgramFor(QUrl("mailto:feedback@quindle.example")));
    EXPECT_FALSE(workspace->hasProgramFor(QUrl("https://quindle.example/feedback/")));
    writeScript(bin + "/w3m", "exit 0\n");
    EXPECT_TRUE(workspace->hasProgramFor(QUrl("https://quindle.example/feedback/")));
    // Other schemes are the desktop's own business.
    EXPECT_TRUE(workspace->hasProgramFor(QUrl("tromble://open")));

    qputenv("PATH", path);
    if (!browser.isNull()) qputenv("BROWSER", browser);
}
