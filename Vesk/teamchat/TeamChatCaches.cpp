#include "teamchat/TeamChatCaches.h"

#include "agents/AgentStore.h"
#include "base/Owner.h"
#include "platform/Heap.h"
#include "teamchat/ChatFiles.h"

#include <QSet>
#include <QThread>
#include <QtConcurrent>
#include <algorithm>
#include <utility>

namespace {

bool finished(const Run& run)
{
    return run.status != QLatin1String("working");
}

std::optional<QString> readSatellite(const QString& folder)
{
    return ChatFiles::file(folder, QStringLiteral("satellite"));
}

QString resultFile(const Run& run)
{
    return run.file(QStringLiteral("result.md"));
}

// The preview with the stamp it was read at, when that stamp may vouch for it.
std::optional<std::pair<FileStamp, QString>> readPreview(const Run& run, QString* text)
{
    const auto stamp = FileStamp::ofFile(resultFile(run));
    *text = ChatFiles::plain(run.result().value_or(QString()));
    if (!stamp || !stamp->settled(FileStamp::nowMs())) return std::nullopt;
    return std::make_pair(*stamp, *text);
}

// The newest finished runs of an agent whose previews the chat list may show: its
// newest reply and newest own report are among them.
constexpr int kPreviewsPerAgent = 4;

// A read-ahead over this many runs is followed by giving free heap pages back.
constexpr qsizetype kManyRuns = 2000;

}  // namespace

// An agent's runs as the store has them now and as they were last warmed.
struct TeamChatCaches::Read {
    QList<Run> now;
    QList<Run> before;
};

TeamChatCaches::TeamChatCaches() = default;

TeamChatCaches::~TeamChatCaches()
{
    // The worker touches no cache, but its reads belong to this owner's files.
    if (m_watcher) m_watcher->waitForFinished();
}

void TeamChatCaches::clear()
{
    threads.clear();
    list.reset();
    faces.clear();
    mentions.clear();
    if (m_watcher) m_watcher->waitForFinished();
    m_watcher.reset();
    m_warming = false;
    m_held = false;
    m_heldFor.clear();
    m_notes.clear();
    m_warmed.clear();
    m_read.clear();
}

std::optional<QString> TeamChatCaches::satellite(const Run& run)
{
    if (!finished(run)) return readSatellite(run.dir());
    const auto folder = m_notes.find(run.folderBase());
    if (folder != m_notes.end())
        if (const auto found = folder->find(run.id); found != folder->end())
            if (found->status == run.status && found->satellite) return *found->satellite;
    if (readWithout(run)) return std::nullopt;
    RunNote& note = noteOf(run);
    note.status = run.status;
    note.satellite = readSatellite(run.dir());
    return *note.satellite;
}

bool TeamChatCaches::readWithout(const Run& run) const
{
    const auto list = m_read.constFind(run.folderBase());
    if (list == m_read.cend()) return false;
    // Newest first, as the store lists them: ids in descending order. A run not
    // found where the order puts it is read as if never read ahead.
    const auto at = std::lower_bound(list->cbegin(), list->cend(), run.id,
                                     [](const Run& listed, const QString& id) { return listed.id > id; });
    if (at == list->cend() || at->id != run.id) return false;
    // A note the read made would have been found first: a report read then had none.
    return at->status == run.status && finished(*at) && at->isReport();
}

QString TeamChatCaches::preview(const Run& run)
{
    const auto stamp = FileStamp::ofFile(resultFile(run));
    if (!stamp) return ChatFiles::plain(QString());
    RunNote& note = noteOf(run);
    if (note.preview && note.preview->first == *stamp) return note.preview->second;
    QString text;
    note.preview = readPreview(run, &text);
    return text;
}

bool TeamChatCaches::warming() const
{
    return m_warming;
}

const TeamChatCaches::RunNote* TeamChatCaches::note(const Run& run) const
{
    const auto folder = m_notes.constFind(run.folderBase());
    if (folder == m_notes.cend()) return nullptr;
    const auto found = folder->constFind(run.id);
    return found == folder->cend() ? nullptr : &*found;
}

void TeamChatCaches::releaseWarm()
{
    m_held = false;
    const QPointer<const AgentStore> store = std::exchange(m_heldFor, nullptr);
    if (store) warm(*store);
}

void TeamChatCaches::warm(const AgentStore& store)
{
    if (m_held) {
        m_heldFor = &store;
        return;
    }
    if (m_warming) return;  // the next call picks up what changed meanwhile
    // Only which agents' runs changed is found here; which runs to read, on the worker.
    QList<Read> changed;
    const RunTable& table = store.runs();
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        QList<Run>& warmed = m_warmed[it.key()];
        if (warmed.constData() == it.value().constData() && warmed.size() == it.value().size()) continue;
        changed.append({it.value(), warmed});
        warmed = it.value();
    }
    if (changed.isEmpty()) return;
    qsizetype looked = 0;
    for (const Read& agent : changed) looked += agent.now.size();
    m_watcher = std::make_unique<QFutureWatcher<Found>>();
    QFutureWatcher<Found>* watcher = m_watcher.get();
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [this, watcher, looked] {
        if (!m_warming) return;  // the empty future set below finishes too
        take(watcher->result());
        m_warming = false;
        // The future keeps its result while the watcher holds it: tens of thousands of
        // notes a second time.
        watcher->setFuture(QFuture<Found>());
        // A read over thousands of runs left its buffers free in the heaps; give whole
        // free pages back rather than keep them resident, beside the main loop.
        if (looked >= kManyRuns) Heap::giveBackFreeAside();
    });
    m_warming = true;
    watcher->setFuture(QtConcurrent::run([changed = std::move(changed)] {
        // Behind whatever else the program does: a window opening comes first.
        QThread* self = QThread::currentThread();
        const QThread::Priority was = self->priority();
        self->setPriority(QThread::IdlePriority);
        Found out;
        for (const Read& agent : changed) {
            out.read.append(agent.now);
            // A run warmed before, with the same record, was read then.
            const QSet<Run> known(agent.before.cbegin(), agent.before.cend());
            int previews = 0;
            for (const Run& run : agent.now) {
                if (!finished(run)) continue;
                const bool preview = previews < kPreviewsPerAgent && run.status == QLatin1String("done");
                if (preview) ++previews;
                if ((!preview && !run.isReport()) || known.contains(run)) continue;
                RunNote note{run.status, {}, {}};
                if (run.isReport()) note.satellite = readSatellite(run.dir());
                QString text;
                if (preview) note.preview = readPreview(run, &text);
                // Tens of thousands of reports have no `satellite`: the list read says so.
                if (!note.preview && !(note.satellite && *note.satellite)) continue;
                out.notes.append({run, std::move(note)});
            }
        }
        self->setPriority(was == QThread::InheritPriority ? QThread::NormalPriority : was);
        return out;
    }));
}

void TeamChatCaches::take(const Found& found)
{
    for (const auto& [run, read] : found.notes) {
        RunNote& note = noteOf(run);
        if (read.satellite && (note.status != read.status || !note.satellite)) {
            note.status = read.status;
            note.satellite = read.satellite;
        }
        if (read.preview) note.preview = read.preview;
    }
    for (const QList<Run>& runs : found.read) {
        const QString* base = nullptr;
        for (const Run& run : runs) {
            // A note of an older record that the read found without a `satellite` is let go.
            if (finished(run) && run.isReport()) {
                const auto folder = m_notes.find(run.folderBase());
                if (folder != m_notes.end())
                    if (const auto note = folder->find(run.id);
                        note != folder->end() && note->status != run.status && note->satellite) {
                        note->satellite.reset();
                        if (!note->preview) folder->erase(note);
                    }
            }
            // Nearly always one base for all of an agent's runs.
            if (base && base->constData() == run.folderBase().constData()) continue;
            base = &run.folderBase();
            m_read.insert(*base, runs);
        }
    }
}

TeamChatCaches& TeamChatCaches::shared()
{
    return Owner::current().get<TeamChatCaches>([] { return new TeamChatCaches; });
}
