#pragma once
#include "agents/FileStamp.h"
#include "agents/Run.h"
#include "agents/RunCache.h"
#include "agents/RunReader.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QThread;
class QThreadPool;

// The runs of agents' runs folders, kept between loads so that the store's
// refresh costs next to nothing while little changes:
// - a folder whose stamp has not moved is not listed again;
// - a finished run is read once and then served from the cache;
// - a folder where nothing changed answers the very list it answered before,
//   so comparing it with the published one is a pointer comparison.
// Runs still going, and entries that are no run yet, are read at every load.
//
// A load may also leave a folder's older runs for later: of the runs it has
// never read, it reads the newest `window` and lets the rest wait for a read on
// a thread of its own. Waiting runs are left out of every answer until they
// have arrived. This keeps a new store from reading tens of thousands of old
// runs before it can show anything.
class RunIndex {
public:
    RunIndex();
    ~RunIndex();
    RunIndex(const RunIndex&) = delete;
    RunIndex& operator=(const RunIndex&) = delete;

    // Every run of the folder, newest first. Runs waiting for the background
    // read are read here and now.
    QList<Run> load(const QString& runsFolder);
    // How far a caller that watches the folder vouches that it did not change
    // since the last load: not at all (the folder is looked at), its listing (no
    // entry came, went or was renamed; runs still going are read again), or
    // everything (nor was a file of a run still going written).
    enum class Unchanged { nothing, listing, everything };
    // The same, except that a folder's first load reads only its newest
    // `window` runs and leaves the older ones waiting; runs already waiting stay so.
    QList<Run> loadRecent(const QString& runsFolder, int window, Unchanged unchanged = Unchanged::nothing);

    // Whether the last answer for the folder stands while its listing does not
    // change (and, with `goingWatched`, nor do the folders of its runs still
    // going): it was loaded, and no run in it is unread, dropped or newly arrived.
    bool quiet(const QString& runsFolder, bool goingWatched = false) const;
    // The folder's runs still going, as the last load read them.
    QList<Run> going(const QString& runsFolder) const;
    // Whether some runs wait, and whether the background read is under way.
    bool hasWaiting() const;
    // From the start of a background read until all it read is in the cache.
    bool readingLater() const { return !m_threads.empty() || m_batch != nullptr; }
    // Reads every waiting run on threads of their own (a few folders at once:
    // most of a run's read is the kernel's, which many threads share well) and,
    // back on the main thread, puts the finished ones into the cache and, in a turn
    // of its own, calls `arrived`. Runs it finds still going are left for the next load.
    // Nothing happens after the index is gone. Does nothing while a read is
    // under way. A large read is taken in over several turns; `partArrived`, when
    // given, is called in a turn of its own after each part but the last.
    void readLater(std::function<void()> arrived, std::function<void()> partArrived = {});

    // Keeps each folder's finished runs in a file of its own in `folder`
    // (RunCache), so a folder's first load reads one file instead of listing
    // the folder and reading its runs' folders (runs still going and entries
    // that are no run are read as ever). The file is used while the runs
    // folder's stamp has not moved, and written again once the folder is
    // wholly read and settled. Empty: no cache files.
    void setCacheFolder(const QString& folder) { m_cacheFolder = folder; }
    QString cacheFolder() const { return m_cacheFolder; }
    // Writes the cache files on a thread of its own, one after another, instead of
    // in the load that settles them; the index waits for them before it goes.
    // Tens of thousands of runs arriving at once would otherwise hold up the caller.
    void writeAside();

    // Cache files read ahead of a first load, off the main thread: by runs
    // folder, the folder's stamp at the read and what the file held then.
    struct ReadAhead {
        FileStamp stamp;
        std::optional<RunCache::Contents> contents;
    };
    using ReadAheads = QHash<QString, ReadAhead>;
    // Reads the cache files of the runs folders of every agent folder in
    // `agentFolders`; touches nothing of an index, so any thread may call it.
    // With a `window`, of each file's finished runs only the newest `window` and
    // those not seen are made: the rest wait in the file's bytes, as runs left for
    // the background read wait, and the background read makes them.
    static ReadAheads readAhead(const QString& cacheFolder, const QStringList& agentFolders, int window = -1);
    // A folder's first load takes what was read ahead for it at its stamp
    // instead of reading its cache file.
    void offer(ReadAheads read) { m_ahead = std::move(read); }

    // Makes the next load read this run folder again (after writing a marker into it).
    void drop(const QString& runDir);
    // Forgets every folder not in `folders`: those the store no longer reads.
    void keepOnly(const QSet<QString>& folders);

    // Work done so far, for tests and benchmarks.
    struct Counters {
        qint64 listings = 0;  // folder listings
        qint64 reads = 0;     // run folders read on the main thread
        qint64 readLater = 0; // run folders read in the background
        qint64 cacheLater = 0;    // runs a cache file held that were made after its first read
        qint64 cacheHits = 0;     // folders whose first load was served by their cache file
        qint64 aheadHits = 0;     // of them, by the file as read ahead on another thread
        qint64 cacheWrites = 0;   // cache files written
    };
    const Counters& counters() const { return m_counters; }

    // The entry names of a folder, "." and ".." left out, in no order; none
    // when it cannot be listed.
    static QStringList entryNames(const QString& folder);

private:
    struct Folder {
        std::optional<FileStamp> stamp;  // of the listing in `names`, when it may vouch for it
        QStringList names;               // every entry, newest first; empty while namesInLast
        bool namesInLast = false;        // the entries are the ids of `last`, in order: no list of their own
        QList<Run> last;                 // what the last load answered; its finished runs are the cache
        QHash<QString, Run> going;       // runs read at every load, as the last load read them
        QSet<QString> noRun;             // entries without a readable input.md (yet)
        QSet<QString> waiting;           // left for the background read
        // Finished runs left in the cache file's bytes by a read with a window: they
        // wait as `waiting` does, without a name each until they are made.
        std::shared_ptr<const RunCache::Rest> rest;
        bool grown = false;              // `last` took them in since the last answer
        // From the background read, not yet in `last`: newest first, as the listing.
        // A list, not a table by name: all of a first read's runs wait here at once.
        QList<Run> arrived;
        QSet<QString> dropped;           // finished runs to read again
        bool dirty = true;               // the next answer may differ from `last`
        bool loaded = false;             // answered once: only a first load leaves runs waiting
        std::optional<FileStamp> listed; // the stamp the listing in `names` was taken at, settled or not
        std::optional<FileStamp> saved;  // the stamp of the folder the cache file holds
        qsizetype savedRuns = -1;        // how many finished runs the cache file holds
        bool savePending = false;        // the cache file is behind `last`
    };
    struct Batch;

    QList<Run> loadFolder(const QString& runsFolder, int window, Unchanged unchanged = Unchanged::nothing);
    // The folder's entries, newest first: its list, or the ids of its last answer,
    // with those of runs left in the cache file's bytes.
    static QStringList listing(const Folder& folder);
    // Makes the runs left in the cache file's bytes now, as if they had arrived.
    void takeRest(Folder& folder);
    // Takes in those runs, made by the background read.
    void takeRest(Folder& folder, QList<Run> runs);
    void relist(Folder& folder, const QString& path, const FileStamp& stamp);
    // Takes in the read's folders from `from` on, a slice a turn of the main loop.
    void arrive(const std::shared_ptr<Batch>& batch, size_t from);
    static constexpr int kArriveSliceMs = 8;
    // A part is at most this many runs, or a sixteenth of the read when that is more:
    // each part shown costs a pass over all the runs.
    static constexpr size_t kArrivePartRuns = 500;
    static constexpr size_t kArriveParts = 16;
    Run intern(Run run);
    // The run of that name among the folder's arrived ones, or none.
    static Run* arrivedRun(Folder& folder, const QString& name);
    // Fills a new folder's listing and cache of finished runs from its cache file,
    // when it holds this stamp; false when it does not.
    bool seed(Folder& folder, const QString& path, const FileStamp& stamp);
    // After a full answer: whether the cache file is behind it.
    void noteSave(Folder& folder);
    // Writes the cache file when it is behind and the folder is wholly read and settled.
    void save(Folder& folder, const QString& path);

    QString m_cacheFolder;
    ReadAheads m_ahead;
    QHash<QString, Folder> m_folders;
    QSet<QString> m_words;      // status and kind words, shared by every run that has them
    QSet<QString> m_questions;  // questions, shared likewise (a bounded number)
    RunWords m_readWords;       // what the main thread's reads have met
    Counters m_counters;
    std::vector<std::unique_ptr<QThread>> m_threads;
    std::shared_ptr<Batch> m_batch;
    std::function<void()> m_arrived;
    std::function<void()> m_partArrived;
    QObject m_receiver;  // results of the background read are delivered through its queue
    std::unique_ptr<QThreadPool> m_writes;  // one thread: writeAside()
};
