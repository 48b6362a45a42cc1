#include "agents/RunIndex.h"

#include "agents/RunCache.h"
#include "agents/RunReader.h"
#include "platform/Heap.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <type_traits>
#include <vector>
#include <dirent.h>

// What the background read works on and hands back: per folder, the names
// to read and what was found for each.
struct RunIndex::Batch {
    struct Job {
        QString folder;
        QStringList names;
        std::vector<std::optional<Run>> runs;
        // Runs left in a cache file's bytes, made by the reader into `made`.
        std::shared_ptr<const RunCache::Rest> rest;
        QList<Run> made;
    };
    std::vector<Job> jobs;
    std::atomic<bool> cancelled{false};
    std::atomic<size_t> next{0};     // the next job a reading thread takes
    std::atomic<int> readersLeft{0};  // the last reader to finish hands the batch over
    bool foldersRead = false;         // some jobs read runs' folders, not only cache files' bytes
    size_t partRuns = 0;              // the most runs one turn takes in, set once all are read
};

namespace {

template <typename Container>
void keepListedNames(Container& container, const QSet<QString>& names)
{
    if constexpr (std::is_same_v<Container, QList<Run>>) {
        container.removeIf([&](const Run& run) { return !names.contains(run.id); });
    } else {
        for (auto it = container.begin(); it != container.end();) {
            if constexpr (std::is_same_v<Container, QSet<QString>>)
                it = names.contains(*it) ? std::next(it) : container.erase(it);
            else
                it = names.contains(it.key()) ? std::next(it) : container.erase(it);
        }
    }
}

}  // namespace

QStringList RunIndex::entryNames(const QString& folder)
{
    QStringList names;
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir) return names;
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
        names << QFile::decodeName(name);
    }
    ::closedir(dir);
    return names;
}

RunIndex::RunIndex() = default;

RunIndex::~RunIndex()
{
    if (m_batch) m_batch->cancelled = true;
    for (const auto& thread : m_threads) thread->wait();
    if (m_writes) m_writes->waitForDone();
}

void RunIndex::writeAside()
{
    if (m_writes) return;
    m_writes = std::make_unique<QThreadPool>();
    m_writes->setMaxThreadCount(1);
}

QList<Run> RunIndex::load(const QString& runsFolder)
{
    return loadFolder(runsFolder, -1);
}

QList<Run> RunIndex::loadRecent(const QString& runsFolder, int window, Unchanged unchanged)
{
    return loadFolder(runsFolder, std::max(0, window), unchanged);
}

bool RunIndex::quiet(const QString& runsFolder, bool goingWatched) const
{
    const auto folder = m_folders.constFind(runsFolder);
    if (folder == m_folders.cend()) return false;
    return folder->loaded && !folder->dirty && !folder->grown && (goingWatched || folder->going.isEmpty()) &&
           folder->noRun.isEmpty() && folder->arrived.isEmpty() && folder->dropped.isEmpty();
}

QList<Run> RunIndex::going(const QString& runsFolder) const
{
    const auto folder = m_folders.constFind(runsFolder);
    return folder == m_folders.cend() ? QList<Run>() : folder->going.values();
}

void RunIndex::relist(Folder& folder, const QString& path, const FileStamp& stamp)
{
    // The runs the cache file still holds are compared, kept or let go as the others.
    takeRest(folder);
    QStringList names = entryNames(path);
    ++m_counters.listings;
    // Run ids begin with their start time: descending text order is newest first.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return a > b; });
    // The stamp is taken before the listing, so a change during it moves the
    // stamp again; a stamp too fresh to vouch for the listing lists again next time.
    folder.stamp = stamp.settled(FileStamp::nowMs()) ? std::optional<FileStamp>(stamp) : std::nullopt;
    folder.listed = stamp;
    if (names == listing(folder)) return;
    const QSet<QString> present(names.cbegin(), names.cend());
    keepListedNames(folder.going, present);
    keepListedNames(folder.noRun, present);
    keepListedNames(folder.waiting, present);
    keepListedNames(folder.arrived, present);
    keepListedNames(folder.dropped, present);
    names.squeeze();
    folder.names = std::move(names);
    folder.namesInLast = false;
    folder.dirty = true;
}

QList<Run> RunIndex::loadFolder(const QString& path, int window, Unchanged unchanged)
{
    auto known = m_folders.find(path);
    if (unchanged != Unchanged::nothing && (known == m_folders.end() || !known->loaded)) {
        // Missing at the last load: a watched folder that did not change is still missing.
        if (known == m_folders.end()) return {};
        unchanged = Unchanged::nothing;
    }
    if (unchanged == Unchanged::nothing) {
        const auto stamp = FileStamp::of(path);
        if (!stamp || !stamp->folder) {
            m_folders.remove(path);
            return {};
        }
        known = m_folders.find(path);
        // A folder met for the first time whose cache file holds this stamp needs no listing.
        bool seeded = false;
        if (known == m_folders.end()) {
            known = m_folders.insert(path, Folder());
            seeded = seed(*known, path, *stamp);
        }
        if (!seeded && (!known->stamp || *known->stamp != *stamp)) relist(*known, path, *stamp);
    }
    Folder& folder = *known;
    // The cache file follows the answer once the folder has settled; answers do not wait for it.
    // A quiet folder is not looked at again for it: a folder changed in this session is
    // written at its next load, at the latest at the next start.
    struct SaveAfter {
        RunIndex& index;
        Folder& folder;
        const QString& path;
        ~SaveAfter()
        {
            if (folder.savePending) index.save(folder, path);
        }
    } saveAfter{*this, folder, path};

    const bool readWaiting = window < 0 && (!folder.waiting.isEmpty() || folder.rest);
    const bool goingStill = unchanged == Unchanged::everything || folder.going.isEmpty();
    if (!folder.dirty && !readWaiting && goingStill && folder.noRun.isEmpty()) {
        folder.grown = false;
        return folder.last;
    }
    folder.grown = false;

    const QString prefix = path + QLatin1Char('/');
    auto read = [&](const QString& name) -> std::optional<Run> {
        ++m_counters.reads;
        auto run = RunReader::readRunIn(prefix, name, &m_readWords);
        if (!run) return std::nullopt;
        return intern(std::move(*run));
    };

    // The runs read at every load first: when none of them changed and nothing
    // else did, the last answer still holds.
    QHash<QString, std::optional<Run>> fresh;
    bool same = !folder.dirty && !readWaiting;
    for (auto it = folder.going.cbegin(); it != folder.going.cend(); ++it) {
        const auto run = read(it.key());
        if (!run || !(*run == it.value())) same = false;
        fresh.insert(it.key(), run);
    }
    for (const QString& name : std::as_const(folder.noRun)) {
        const auto run = read(name);
        if (run) same = false;
        fresh.insert(name, run);
    }
    if (same) return folder.last;
    // A folder looked at again before the background read made them: its runs left in
    // the cache file's bytes are made now, a few hundred at most.
    takeRest(folder);

    // The finished runs of the last answer are the cache.
    QHash<QString, qsizetype> cached;
    cached.reserve(folder.last.size());
    for (qsizetype i = 0; i < folder.last.size(); ++i) {
        const Run& run = folder.last.at(i);
        if (RunReader::finished(run) && !folder.dropped.contains(run.id)) cached.insert(run.id, i);
    }
    // The answer as picks: an index into the last answer, or (negative) into the
    // runs read or arrived now. Tens of thousands of runs are not copied to find
    // that the answer is the last one again.
    const QStringList names = listing(folder);
    std::vector<qsizetype> picks;
    picks.reserve(size_t(names.size()));
    QList<Run> others;
    auto pickOther = [&](Run run) {
        picks.push_back(-1 - others.size());
        others << std::move(run);
    };
    QHash<QString, Run> going;
    QSet<QString> noRun;
    qsizetype position = -1;
    for (const QString& name : names) {
        ++position;
        // Moved, their ids left behind: the search over the arrived runs goes by them.
        // Copying tens of thousands of runs that are let go of below held up the turn.
        if (Run* hit = arrivedRun(folder, name)) {
            Run run = std::move(*hit);
            hit->id = run.id;
            pickOther(std::move(run));
            continue;
        }
        if (const auto hit = cached.constFind(name); hit != cached.cend()) {
            picks.push_back(*hit);
            continue;
        }
        if (folder.waiting.contains(name)) {
            if (window >= 0) continue;
            folder.waiting.remove(name);
        } else if (window >= 0 && !folder.loaded && position >= window) {
            folder.waiting.insert(name);
            continue;
        }
        const auto known = fresh.constFind(name);
        const std::optional<Run> run = known != fresh.cend() ? *known : read(name);
        if (!run) {
            noRun.insert(name);
            continue;
        }
        if (!RunReader::finished(*run)) going.insert(name, *run);
        pickOther(*run);
    }
    folder.going = std::move(going);
    folder.noRun = std::move(noRun);
    folder.arrived = {};  // clear() would keep the room
    folder.dropped.clear();
    folder.dirty = false;
    folder.loaded = true;
    bool unchangedAnswer = qsizetype(picks.size()) == folder.last.size();
    for (qsizetype i = 0; unchangedAnswer && i < qsizetype(picks.size()); ++i) {
        const qsizetype pick = picks[size_t(i)];
        unchangedAnswer = pick >= 0 ? pick == i : others.at(-1 - pick) == folder.last.at(i);
    }
    if (!unchangedAnswer) {
        // Runs of a last answer no one else holds are moved, not copied.
        const bool own = folder.last.isDetached();
        Run* last = own ? folder.last.data() : nullptr;
        QList<Run> out;
        out.reserve(qsizetype(picks.size()));
        for (const qsizetype pick : picks) {
            if (pick < 0) out << std::move(others[-1 - pick]);
            else if (own) out << std::move(last[pick]);
            else out << folder.last.at(pick);
        }
        folder.last = std::move(out);
    }
    // Every entry answered a run, named by it: the answer's ids are the listing, and
    // tens of thousands of runs keep no second list of their names.
    if (qsizetype(picks.size()) == names.size()) {
        folder.names = {};
        folder.namesInLast = true;
    } else if (folder.namesInLast) {
        folder.names = names;
        folder.namesInLast = false;
    }
    noteSave(folder);
    return folder.last;
}

bool RunIndex::hasWaiting() const
{
    for (const Folder& folder : m_folders)
        if (!folder.waiting.isEmpty() || folder.rest) return true;
    return false;
}

void RunIndex::readLater(std::function<void()> arrived, std::function<void()> partArrived)
{
    if (readingLater()) return;
    auto batch = std::make_shared<Batch>();
    for (auto it = m_folders.cbegin(); it != m_folders.cend(); ++it) {
        // Their list is made by the reader as the main thread will keep it: nothing to
        // make room for here.
        if (it->rest) batch->jobs.push_back({it.key(), {}, {}, it->rest, {}});
        if (it->waiting.isEmpty()) continue;
        // Put newest first by the reading thread, so a cancelled read has done the likeliest ones.
        batch->jobs.push_back({it.key(), QStringList(it->waiting.cbegin(), it->waiting.cend()), {}, {}, {}});
        batch->foldersRead = true;
        // Made here, not on the reading thread: freed once the runs are taken in, it
        // would leave holes among the strings the runs keep in that thread's heap.
        batch->jobs.back().runs.reserve(size_t(batch->jobs.back().names.size()));
    }
    if (batch->jobs.empty()) return;
    m_batch = batch;
    m_arrived = std::move(arrived);
    m_partArrived = std::move(partArrived);
    QObject* receiver = &m_receiver;
    // A few readers at most: the machine has other work, and past a handful the
    // file system's locks are what they wait on.
    const int readers = int(std::clamp<size_t>(batch->jobs.size(), 1, size_t(std::clamp(QThread::idealThreadCount() / 2, 1, 3))));
    batch->readersLeft = readers;
    for (int i = 0; i < readers; ++i) {
        m_threads.emplace_back(QThread::create([this, batch, receiver] {
            RunWords words;
            for (size_t at = batch->next++; at < batch->jobs.size(); at = batch->next++) {
                Batch::Job& job = batch->jobs[at];
                if (job.rest) {
                    job.made = RunCache::restRuns(*job.rest);
                    continue;
                }
                std::sort(job.names.begin(), job.names.end(), [](const QString& a, const QString& b) { return a > b; });
                const QString prefix = job.folder + QLatin1Char('/');
                for (const QString& name : std::as_const(job.names)) {
                    if (batch->cancelled) return;
                    job.runs.push_back(RunReader::readRunIn(prefix, name, &words));
                }
            }
            if (--batch->readersLeft > 0) return;
            // The index waits for these threads before it goes, so the receiver is still there.
            QMetaObject::invokeMethod(receiver, [this, batch] { arrive(batch, 0); }, Qt::QueuedConnection);
        }));
        m_threads.back()->start(QThread::LowPriority);
    }
}

void RunIndex::arrive(const std::shared_ptr<Batch>& batch, size_t from)
{
    if (batch != m_batch) return;
    for (const auto& thread : m_threads) thread->wait();
    m_threads.clear();
    if (from == 0) {
        size_t runs = 0;
        for (const Batch::Job& job : batch->jobs) runs += job.runs.size();
        batch->partRuns = std::max(kArrivePartRuns, runs / kArriveParts + 1);
    }
    // Tens of thousands of runs go into the cache a few folders a turn, so the main
    // loop goes on turning meanwhile; loads in between see them still waiting.
    QElapsedTimer clock;
    clock.start();
    size_t at = from;
    size_t taken = 0;
    for (; at < batch->jobs.size() && (at == from || (clock.elapsed() < kArriveSliceMs && taken < batch->partRuns)); ++at) {
        Batch::Job& job = batch->jobs[at];
        taken += job.runs.size();
        if (!job.rest) m_counters.readLater += qint64(job.runs.size());
        const auto folder = m_folders.find(job.folder);
        if (folder == m_folders.end()) continue;
        if (job.rest) {
            // Made already by a load that could not wait for them, or the folder gone and back.
            if (folder->rest == job.rest) takeRest(*folder, std::move(job.made));
            job = {};
            continue;
        }
        // The job's names are newest first, so the runs come in the listing's order.
        QList<Run> came;
        came.reserve(qsizetype(job.runs.size()));
        for (size_t i = 0; i < job.runs.size(); ++i) {
            const QString& name = job.names.at(qsizetype(i));
            // Dropped or read by a full load in the meantime: the load decides.
            if (!job.rest && !folder->waiting.remove(name)) continue;
            folder->dirty = true;
            // A run still going is read again by the next load on the main thread.
            std::optional<Run>& run = job.runs[i];
            // The cache file's runs share their words already.
            if (run && RunReader::finished(*run)) came << (job.rest ? std::move(*run) : intern(std::move(*run)));
            run.reset();
        }
        if (folder->arrived.isEmpty()) {
            came.squeeze();
            folder->arrived = std::move(came);
        } else {
            folder->arrived << std::move(came);
            std::sort(folder->arrived.begin(), folder->arrived.end(),
                      [](const Run& a, const Run& b) { return a.id > b.id; });
        }
        // An emptied set keeps its table; thousands of names' worth per folder.
        if (folder->waiting.isEmpty()) folder->waiting = {};
        job = {};
    }
    if (at < batch->jobs.size()) {
        // What came so far is shown in a turn of its own: taking in tens of thousands of
        // runs at once, after the last part, held the main loop up for tens of milliseconds.
        if (m_partArrived) QMetaObject::invokeMethod(&m_receiver, m_partArrived, Qt::QueuedConnection);
        QMetaObject::invokeMethod(&m_receiver, [this, batch, at] { arrive(batch, at); }, Qt::QueuedConnection);
        return;
    }
    m_batch.reset();
    auto arrived = std::move(m_arrived);
    m_arrived = nullptr;
    m_partArrived = nullptr;
    // In a turn of its own: the refresh it asks for takes tens of thousands of runs in,
    // and this turn has had its slice already.
    if (arrived) QMetaObject::invokeMethod(&m_receiver, std::move(arrived), Qt::QueuedConnection);
    // The read left its buffers free in the heaps, the reading thread's own
    // included; give whole free pages back rather than keep them resident, on a
    // thread of its own: the trim's tens of milliseconds, most of them the page
    // tables' flush on every core, are not the main loop's. Runs made from cache
    // files' bytes leave little: not worth a trim.
    if (batch->foldersRead) Heap::giveBackFreeAside();
}

void RunIndex::drop(const QString& runDir)
{
    const QFileInfo info(runDir);
    const auto folder = m_folders.find(info.path());
    if (folder == m_folders.end()) return;
    const QString name = info.fileName();
    takeRest(*folder);
    folder->dirty = true;
    folder->savedRuns = -1;  // the cache file holds the run as it was
    // A waiting run may have been read before its marker was written.
    if (folder->waiting.remove(name)) return;
    if (Run* run = arrivedRun(*folder, name)) folder->arrived.removeAt(run - folder->arrived.data());
    folder->dropped.insert(name);
}

void RunIndex::keepOnly(const QSet<QString>& folders)
{
    for (auto it = m_folders.begin(); it != m_folders.end();)
        it = folders.contains(it.key()) ? std::next(it) : m_folders.erase(it);
}

Run* RunIndex::arrivedRun(Folder& folder, const QString& name)
{
    if (folder.arrived.isEmpty()) return nullptr;
    const auto at = std::lower_bound(folder.arrived.begin(), folder.arrived.end(), name,
                                     [](const Run& run, const QString& id) { return run.id > id; });
    return at != folder.arrived.end() && at->id == name ? &*at : nullptr;
}

Run RunIndex::intern(Run run)
{
    // Tens of thousands of runs say "done"; one copy of each word is enough.
    auto share = [this](QString& word) {
        const auto known = m_words.constFind(word);
        if (known != m_words.cend()) word = *known;
        else if (m_words.size() < 64) m_words.insert(word);
    };
    share(run.status);
    if (run.kind) share(*run.kind);
    // A mission asks the same thing run after run. Long questions are left
    // alone, so what the set keeps alive stays small.
    if (run.question.size() <= 256) {
        if (const auto known = m_questions.constFind(run.question); known != m_questions.cend()) run.question = *known;
        else if (m_questions.size() < 1024) m_questions.insert(run.question);
    }
    return run;
}
