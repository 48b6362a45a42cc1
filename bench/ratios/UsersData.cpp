// The data users have: missions of runs as the engine leaves them, each mission with
// its person, in the sizes the sections read.
#include "ratios/UsersData.h"

#include "platform/AppInfo.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

namespace RatioBench {

// Each mission given its person, as the program's first start does for missions made
// before people: the data users have.
void adoptPeople(const QString& data)
{
    QTemporaryDir home;
    if (!QFile::link(data, home.path() + "/.vesk")) qFatal("cannot link %s", qPrintable(data));
    QDir().mkpath(home.path() + "/engine");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "VESK_DATA", "VESK_TIME_STARTUP", "DISPLAY"})
        env.remove(name);
    env.insert("HOME", home.path());
    env.insert("VESK_LOG", home.path() + "/vesk.log");
    env.insert("VESK_ROOT", home.path() + "/engine");
    env.insert("VESK_FLAVOR", "tromble");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess adopt;
    adopt.setProcessEnvironment(env);
    adopt.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    adopt.setStandardOutputFile(QProcess::nullDevice());
    adopt.start(QStringLiteral(VESK_APP_PATH), {"--adopt"});
    if (!adopt.waitForFinished(1800000) || adopt.exitCode() != 0) qFatal("the people were not adopted in %s", qPrintable(data));
    // Stamps younger than two seconds vouch for nothing.
    QThread::msleep(2500);
}

// The runs users have: `missions` missions of `runs` runs, each mission with its person.
void buildUsersData(const QString& data, int missions, int runs)
{
    buildData(data, missions, runs, false);
    adoptPeople(data);
}

// The assistant as a user has it after its setup: named and given a look, its wizard
// offered, its own agent ("chat") with its chats. Its settings go in `home`'s config.
void addAssistant(const QString& home, const QString& data)
{
    const std::string chat = QFile::encodeName(data).toStdString() + "/agents/chat";
    if (!QFile::exists(QFile::decodeName(chat.c_str()) + "/persona.md")) {
        makeDir(chat);
        writeFile(chat + "/persona.md", "# Ada\n\n> The user's assistant.\n");
        writeRuns(chat, 9999, assistantRuns, false);
        QThread::msleep(2500);  // the stamps, as above
    }
    QString bundle = AppInfo::bundleId();
    if (bundle.isEmpty()) bundle = QStringLiteral("vesk");
    bundle.replace(QLatin1Char('/'), QLatin1Char('_'));
    const QString folder = home + "/.config/vesk";
    QDir().mkpath(folder);
    writeFile(QFile::encodeName(folder + "/" + bundle + ".json").toStdString(),
              "{\"mirel.name\": {\"text\": \"Ada\"}, \"mirel.look\": {\"integer\": 2},"
              " \"mirel.updated\": {\"real\": 1767225600}, \"mirel.offered\": {\"bool\": true}}\n");
}

// A home holding 100 x 300 runs and the assistant, built once for the sections that read them; removed
// at the end of the run.
namespace {
std::unique_ptr<Home> fullHomeMade;
}  // namespace

Home& fullHome()
{
    if (!fullHomeMade) {
        fullHomeMade = std::make_unique<Home>();
        const QString kept = qEnvironmentVariable("VESK_BENCH_FULL_DATA");
        if (kept.isEmpty()) {
            buildUsersData(fullHomeMade->data(), 100, 300);
        } else {
            // Built once in the folder named and kept: the home's data folder links to it.
            if (!QFile::exists(kept + "/users-data-complete")) {
                buildUsersData(kept, 100, 300);
                writeFile(QFile::encodeName(kept + "/users-data-complete").toStdString(), "");
            }
            QDir(fullHomeMade->data()).removeRecursively();
            if (!QFile::link(kept, fullHomeMade->data())) qFatal("cannot link %s", qPrintable(kept));
        }
        addAssistant(fullHomeMade->dir.path(), fullHomeMade->data());
    }
    return *fullHomeMade;
}

// The 300 x 1000 set: in VESK_BENCH_BIG_DATA when set (built there once and kept,
// for a disk too slow to write 2.4 million files at every run; a memory-backed
// folder such as /dev/shm does it in minutes), else in a temporary folder.
QString bigData(std::unique_ptr<QTemporaryDir>& temporary)
{
    QString data = qEnvironmentVariable("VESK_BENCH_BIG_DATA");
    if (data.isEmpty()) {
        temporary = std::make_unique<QTemporaryDir>();
        data = temporary->path();
    }
    if (!QFile::exists(data + "/users-data-complete")) {
        buildUsersData(data, 300, 1000);
        writeFile(QFile::encodeName(data + "/users-data-complete").toStdString(), "");
    }
    return data;
}

void dropFullHome()
{
    fullHomeMade.reset();
}

}  // namespace RatioBench
