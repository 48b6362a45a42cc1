// A small mutation fuzzer: feeds a target its seeds and stacked mutations of them for
// a given time, under the sanitizers. It keeps no coverage map, so it finds what
// random damage to well-formed input reaches: crashes, overflows, hangs of one input.
// A fault aborts through the sanitizer; the input that caused it is saved first.
#include "Target.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sanitizer/common_interface_defs.h>

namespace {

// Borrowed: the input must outlive the call that runs it. Null while there is nothing to save,
// which includes a replay.
const QByteArray* current = nullptr;
const Target* target = nullptr;
QByteArray savedAs;

// Called by the sanitizer as the process dies. The raw bytes go out unchanged, so the file can be
// handed to --replay.
void saveCurrent()
{
    if (!current) return;
    QFile out(QString::fromLocal8Bit(savedAs));
    if (out.open(QIODevice::WriteOnly)) out.write(*current);
    std::fprintf(stderr, "fuzz %s: the input is saved as %s\n", target->name, savedAs.constData());
}

const QList<QByteArray>& commonWords()
{
    // Besides JSON tokens there are numbers at the edges: 9223372036854775807 is the largest
    // signed 64-bit value, 18446744073709551616 one past the largest unsigned one.
    static const QList<QByteArray> words{
        "{", "}", "[", "]", "\"", ":", ",", "null", "true", "false", "0", "-1", "1e308", "-1e308",
        "9223372036854775807", "-9223372036854775808", "18446744073709551616", "0.5", "\"\"",
        "\"\\u0000\"", "\"\\ud800\"", "\\", "\n", "\r\n", "\t", "\xff", "\xc3", "\xe2\x80\xae", "\xf0\x9f\x91\x8d",
        "../", "/", "%00", "%2F"};
    return words;
}

// Makes damaged copies of inputs. Each choice comes from m_random, so the same seed, corpus and
// words give the same sequence, and the clock in main decides just how far it runs.
class Mutator {
public:
    explicit Mutator(quint64 seed) : m_random(seed) {}

    QByteArray mutate(QByteArray data, const QList<QByteArray>& corpus, const QList<QByteArray>& words)
    {
        const int steps = 1 + int(below(8));
        for (int i = 0; i < steps; ++i) step(data, corpus, words);
        return data;
    }

    // Gives 0 to n - 1, and 0 for n = 0, where the remainder would divide by zero.
    quint64 below(quint64 n) { return n == 0 ? 0 : m_random() % n; }

private:
    void step(QByteArray& data, const QList<QByteArray>& corpus, const QList<QByteArray>& words)
    {
        const qsizetype size = data.size();
        // at(0) picks an existing byte and needs data that is not empty; at(1) may also pick the
        // end. For 4 bytes they give 0 to 3 and 0 to 4.
        const auto at = [&](qsizetype extra) { return qsizetype(below(quint64(size + extra))); };
        switch (below(9)) {
        case 0:  // flip a bit
            if (size) data[at(0)] ^= char(1 << below(8));
            break;
        case 1:  // a random byte
            if (size) data[at(0)] = char(below(256));
            break;
        case 2:  // insert a byte
            data.insert(at(1), char(below(256)));
            break;
        case 3:  // delete a range
            if (size) {
                const qsizetype from = at(0);
                data.remove(from, qsizetype(below(quint64(qMin<qsizetype>(size - from, 64)) + 1)));
            }
            break;
        case 4:  // repeat a range
            // One step adds at most 64 * 16 = 1024 bytes; from 1 MiB on it leaves the data alone,
            // so repeats stop adding to a large input.
            if (size && size < (1 << 20)) {
                const qsizetype from = at(0);
                const QByteArray piece = data.mid(from, qsizetype(below(64) + 1));
                data.insert(at(1), piece.repeated(int(below(16) + 1)));
            }
            break;
        // Two of the nine numbers lead here, which makes inserting a word twice as likely as any
        // other step.
        case 5:  // insert a word of the format
        case 6: {
            const QList<QByteArray>& list = below(2) && !words.isEmpty() ? words : commonWords();
            data.insert(at(1), list.at(qsizetype(below(quint64(list.size())))));
            break;
        }
        case 7:  // splice with another input
            if (!corpus.isEmpty()) {
                const QByteArray& other = corpus.at(qsizetype(below(quint64(corpus.size()))));
                // Keeps a prefix, from nothing to the whole, and adds a tail of the other input,
                // which may be empty or come from the same entry.
                data = data.left(at(1)) + other.mid(qsizetype(below(quint64(other.size() + 1))));
            }
            break;
        default:  // cut short
            data.truncate(at(1));
            break;
        }
    }

    std::mt19937_64 m_random;
};

// The target's corpus: every file of fuzz/corpus/<target>/ (or of $VESK_FUZZ_CORPUS/<target>/),
// real inputs that take the mutations deep into the decoder from the first round.
QList<QByteArray> corpusFiles()
{
    const QByteArray override = qgetenv("VESK_FUZZ_CORPUS");
    const QString root = override.isEmpty() ? QStringLiteral(FUZZ_CORPUS) : QString::fromLocal8Bit(override);
    QList<QByteArray> inputs;
    const QDir folder(root + QLatin1Char('/') + QLatin1String(target->name));
    // Sorted by name, because main picks entries by index and a given seed must meet them in the
    // same order.
    for (const QString& entry : folder.entryList(QDir::Files, QDir::Name)) {
        QFile in(folder.filePath(entry));
        if (in.open(QIODevice::ReadOnly)) inputs << in.readAll();
    }
    return inputs;
}

int usage()
{
    std::fprintf(stderr, "usage: vesk-fuzz <target> <seconds> [random seed]\n       vesk-fuzz <target> --replay <file>...\n"
                         "       vesk-fuzz --list\n");
    return 2;
}

void setUp()
{
    if (target->setUp) target->setUp();
}

void tearDown()
{
    if (target->tearDown) target->tearDown();
}

}  // namespace

QList<const Target*>& Target::all()
{
    // Built on first use, so targets in other files can register during static initialisation
    // whatever order the files run in.
    static QList<const Target*> targets;
    return targets;
}

RegisteredTarget::RegisteredTarget(Target t) : target(t)
{
    // Stores the address of this object's own member, so the object has to stay in place as long
    // as the list is read.
    Target::all().append(&target);
}

int main(int argc, char** argv)
{
    // A home of its own, so nothing the target writes lands in the user's.
    QTemporaryDir home;
    if (!home.isValid()) return 1;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("VESK_LOG", (home.path() + "/vesk.log").toLocal8Bit());
    qputenv("VESK_ROOT", (home.path() + "/engine").toLocal8Bit());
    // If set, the XDG variables would take precedence over HOME and lead out of the temporary
    // folder.
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR", "VESK_DATA"})
        qunsetenv(name);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("TZ", "Europe/Paris");
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.value(0) == QLatin1String("--list")) {
        for (const Target* each : std::as_const(Target::all())) std::printf("%s\n", each->name);
        return 0;
    }
    for (const Target* each : std::as_const(Target::all()))
        if (args.value(0) == QLatin1String(each->name)) target = each;
    if (!target) {
        std::fprintf(stderr, "vesk-fuzz: no target named \"%s\"\n", qPrintable(args.value(0)));
        return usage();
    }
    args.removeFirst();
    QDir().mkpath(home.path() + "/.vesk");
    QDir().mkpath(home.path() + "/engine");
    setUp();

    if (args.size() >= 2 && args.first() == QLatin1String("--replay")) {
        for (const QString& path : args.mid(1)) {
            QFile in(path);
            if (!in.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "fuzz %s: cannot read %s\n", target->name, qPrintable(path));
                return 1;
            }
            const QByteArray input = in.readAll();
            target->one(input);
        }
        tearDown();
        std::printf("fuzz %s: %lld inputs replayed, no fault\n", target->name, qlonglong(args.size() - 1));
        return 0;
    }
    if (args.isEmpty() || args.size() > 2) return usage();
    bool ok = false;
    const double seconds = args.at(0).toDouble(&ok);
    if (!ok || seconds <= 0) return usage();
    const quint64 seed = args.size() == 2 ? args.at(1).toULongLong() : quint64(std::random_device{}());

    // Absolute, so a target that changes the working directory does not move it, and ready before
    // the callback that reads it is set.
    savedAs = QDir::current().absoluteFilePath(QStringLiteral("fuzz-fault-%1-%2.bin").arg(QString::fromLatin1(target->name)).arg(seed)).toLocal8Bit();
    __sanitizer_set_death_callback(saveCurrent);

    const QList<QByteArray> files = corpusFiles();
    const QList<QByteArray> corpus = target->seeds() + files;
    const QList<QByteArray> words = target->words();
    Mutator mutator(seed);
    QElapsedTimer clock;
    clock.start();
    qint64 count = 0;
    // The undamaged inputs all run once, even past the time limit, which is checked after them.
    for (const QByteArray& input : corpus) {
        current = &input;
        target->one(input);
        ++count;
    }
    // The clock is read once per 64 inputs, so a run can overshoot by up to that many.
    while (clock.elapsed() < qint64(seconds * 1000)) {
        for (int i = 0; i < 64; ++i) {
            // With an empty corpus the mutations start from nothing and grow through the inserting
            // steps.
            const QByteArray& base = corpus.isEmpty() ? QByteArray() : corpus.at(qsizetype(mutator.below(quint64(corpus.size()))));
            const QByteArray input = mutator.mutate(base, corpus, words);
            current = &input;
            target->one(input);
            ++count;
        }
        // main runs no event loop, so this delivers what the target has queued.
        QCoreApplication::processEvents();
    }
    // Cleared before tearDown, so a fault there does not save an input that is already gone.
    current = nullptr;
    tearDown();
    std::printf("fuzz %s: %lld inputs in %.0f s from %lld seeds and %lld corpus files (random seed %llu), no fault\n",
                target->name, qlonglong(count), double(clock.elapsed()) / 1000.0, qlonglong(corpus.size() - files.size()),
                qlonglong(files.size()), (unsigned long long)seed);
    return 0;
}
