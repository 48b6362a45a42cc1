// The run index's side of the cache files: a folder seeded from its file, runs left
// in the file's bytes taken in, and the file written once the folder has settled.
#include "agents/RunIndex.h"

#include "agents/RunCache.h"
#include "agents/RunReader.h"

#include <QSet>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <memory>

namespace {

// Two lists of names, each newest first, as one.
QStringList mergedNewestFirst(const QStringList& a, const QStringList& b)
{
    if (b.isEmpty()) return a;
    if (a.isEmpty()) return b;
    QStringList all(a.size() + b.size());
    std::merge(a.cbegin(), a.cend(), b.cbegin(), b.cend(), all.begin(), [](const QString& x, const QString& y) { return x > y; });
    return all;
}

}  // namespace

QStringList RunIndex::listing(const Folder& folder)
{
    QStringList ids;
    if (folder.namesInLast) {
        ids.reserve(folder.last.size());
        for (const Run& run : folder.last) ids << run.id;
    } else {
        ids = folder.names;
    }
    return folder.rest ? mergedNewestFirst(ids, RunCache::restIds(*folder.rest)) : ids;
}

void RunIndex::takeRest(Folder& folder)
{
    if (folder.rest) takeRest(folder, RunCache::restRuns(*folder.rest));
}

void RunIndex::takeRest(Folder& folder, QList<Run> runs)
{
    m_counters.cacheLater += runs.size();
    folder.rest.reset();
    // The folder's own list of entries, when it keeps one, takes their names in.
    auto withTheirNames = [&runs](const QStringList& names) {
        QStringList ids;
        ids.reserve(runs.size());
        for (const Run& run : std::as_const(runs)) ids << run.id;
        return mergedNewestFirst(names, ids);
    };
    if (!folder.dirty && folder.arrived.isEmpty() && folder.dropped.isEmpty()) {
        // Nothing else changed: straight into the answer, so the next load has no
        // runs to pick in (a few hundred thousand at once would hold up the main loop).
        QList<Run> all;
        all.reserve(folder.last.size() + runs.size());
        const bool own = folder.last.isDetached();
        Run* last = own ? folder.last.data() : nullptr;
        qsizetype i = 0, j = 0;
        while (i < folder.last.size() || j < runs.size()) {
            const bool fromLast = j == runs.size() || (i < folder.last.size() && folder.last.at(i).id > runs.at(j).id);
            if (!fromLast) all << std::move(runs[j++]);
            else if (own) all << std::move(last[i++]);
            else all << folder.last.at(i++);
        }
        if (!folder.namesInLast) folder.names = withTheirNames(folder.names);
        folder.last = std::move(all);
        folder.grown = true;
        return;
    }
    if (folder.namesInLast) {
        QStringList listed;
        listed.reserve(folder.last.size());
        for (const Run& run : std::as_const(folder.last)) listed << run.id;
        folder.names = withTheirNames(listed);
    } else {
        folder.names = withTheirNames(folder.names);
    }
    folder.namesInLast = false;
    if (!folder.arrived.isEmpty()) {
        runs << std::move(folder.arrived);
        std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.id > b.id; });
    }
    folder.arrived = std::move(runs);
    folder.dirty = true;
}

RunIndex::ReadAheads RunIndex::readAhead(const QString& cacheFolder, const QStringList& agentFolders, int window)
{
    ReadAheads out;
    if (cacheFolder.isEmpty()) return out;
    const qint64 now = FileStamp::nowMs();
    auto readSome = [&cacheFolder, window, now](QStringList agents) {
        ReadAheads some;
        for (const QString& agent : std::as_const(agents)) {
            const QString runs = agent + QStringLiteral("/runs");
            const auto stamp = FileStamp::of(runs);
            if (!stamp || !stamp->settled(now)) continue;
            some.insert(runs, {*stamp, RunCache::readRecent(RunCache::fileFor(cacheFolder, runs), runs, *stamp, window)});
        }
        return some;
    };
    // Hundreds of files are read while the start waits for them: half on a thread of
    // their own. Most of a file's read is the kernel's mapping and the check of its bytes.
    const qsizetype half = agentFolders.size() / 2;
    if (half < 32 || QThread::idealThreadCount() < 2) return readSome(agentFolders);
    ReadAheads other;
    std::unique_ptr<QThread> helper(QThread::create([&] { other = readSome(agentFolders.mid(half)); }));
    helper->start();
    out = readSome(agentFolders.first(half));
    helper->wait();
    out.insert(other);
    return out;
}

bool RunIndex::seed(Folder& folder, const QString& path, const FileStamp& stamp)
{
    if (m_cacheFolder.isEmpty() || !stamp.settled(FileStamp::nowMs())) return false;
    std::optional<RunCache::Contents> contents;
    if (const auto ahead = m_ahead.find(path); ahead != m_ahead.end() && ahead->stamp == stamp) {
        contents = std::move(ahead->contents);
        m_ahead.erase(ahead);
        if (contents) ++m_counters.aheadHits;
    } else {
        contents = RunCache::read(RunCache::fileFor(m_cacheFolder, path), path, stamp);
    }
    if (!contents) return false;
    ++m_counters.cacheHits;
    // The stamp vouches for the listing the file was written at: its runs and its other entries.
    QStringList names;
    names.reserve(contents->runs.size() + contents->others.size());
    for (const Run& run : std::as_const(contents->runs)) names << run.id;
    if (!contents->others.isEmpty()) {
        QStringList all(names.size() + contents->others.size());
        std::merge(names.cbegin(), names.cend(), contents->others.cbegin(), contents->others.cend(), all.begin(),
                   [](const QString& a, const QString& b) { return a > b; });
        names = std::move(all);
    }
    // Only finished runs: their ids are the listing.
    folder.namesInLast = contents->others.isEmpty();
    folder.names = folder.namesInLast ? QStringList() : std::move(names);
    folder.stamp = stamp;
    folder.listed = stamp;
    folder.saved = stamp;
    folder.savedRuns = contents->runs.size() + (contents->rest ? qsizetype(contents->rest->runs.size()) : 0);
    folder.rest = std::move(contents->rest);
    // The runs keep the file's strings, one per distinct word of the folder: not
    // shared across folders as reads are (intern), which would cost a lookup per
    // run for a few hundred bytes per agent.
    folder.last = std::move(contents->runs);
    // Only finished runs: the answer is whole as it is. Other entries are read by the load.
    if (contents->others.isEmpty()) {
        folder.dirty = false;
        folder.loaded = true;
    }
    return true;
}

void RunIndex::noteSave(Folder& folder)
{
    // The runs the file still holds are not in the answer: it is not behind it.
    if (m_cacheFolder.isEmpty() || folder.rest) return;
    qsizetype finished = 0;
    for (const Run& run : std::as_const(folder.last))
        if (RunReader::finished(run)) ++finished;
    if (folder.saved != folder.listed || folder.savedRuns != finished) folder.savePending = true;
}

void RunIndex::save(Folder& folder, const QString& path)
{
    // Only the whole folder, and only at a stamp that will move with the next change.
    if (!folder.waiting.isEmpty() || folder.rest || !folder.arrived.isEmpty() || !folder.dropped.isEmpty() || folder.dirty)
        return;
    const auto now = FileStamp::of(path);
    if (!now || now != folder.listed || !now->settled(FileStamp::nowMs())) return;
    qsizetype finishedRuns = 0;
    for (const Run& run : std::as_const(folder.last))
        if (RunReader::finished(run)) ++finishedRuns;
    // What the file is made from is taken now (the lists are shared, not copied); the
    // rest may be done on the writing thread.
    auto write = [file = RunCache::fileFor(m_cacheFolder, path), path, stamp = *now, last = folder.last,
                  names = folder.namesInLast ? QStringList() : folder.names, namesInLast = folder.namesInLast] {
        QList<Run> finished;
        finished.reserve(last.size());
        for (const Run& run : last)
            if (RunReader::finished(run)) finished << run;
        // The listing's other entries, so a start at this stamp need not list the folder.
        QStringList others;
        if (namesInLast) {
            for (const Run& run : last)
                if (!RunReader::finished(run)) others << run.id;
        } else if (finished.size() != names.size()) {
            QSet<QString> ids;
            ids.reserve(finished.size());
            for (const Run& run : std::as_const(finished)) ids.insert(run.id);
            for (const QString& name : names)
                if (!ids.contains(name)) others << name;
        }
        return RunCache::write(file, path, stamp, finished, others);
    };
    // A cache that cannot be written is not tried again until the folder changes.
    folder.saved = now;
    folder.savedRuns = finishedRuns;
    folder.savePending = false;
    if (!m_writes) {
        if (write()) ++m_counters.cacheWrites;
        return;
    }
    m_writes->start([this, write = std::move(write)] {
        if (write()) QMetaObject::invokeMethod(&m_receiver, [this] { ++m_counters.cacheWrites; }, Qt::QueuedConnection);
    });
}
