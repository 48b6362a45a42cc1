#include "agents/RunReader.h"

#include "base/Files.h"
#include "platform/Processes.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <limits>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString working = QStringLiteral("working");

// Words in the path of a program that may be doing a run.
bool looksLikeEngine(const QByteArray& path)
{
    const QByteArray lower = path.toLower();
    for (const char* word : {"claude", "vesk", "python", "node", "/uv"})
        if (lower.contains(word)) return true;
    return false;
}

// An engine started as a script runs under its interpreter, which is what the
// process's program is; the script is on the command line: the program's first
// argument that is not an option.
bool commandLooksLikeEngine(const QList<QByteArray>& args)
{
    if (args.isEmpty()) return false;
    if (looksLikeEngine(args.first())) return true;
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args.at(i).isEmpty() || args.at(i).startsWith('-')) continue;
        return looksLikeEngine(args.at(i));
    }
    return false;
}

// An optional sign, then decimal digits, nothing else, within 32 bits.
std::optional<qint32> parsePid(const QString& text)
{
    QStringView digits(text);
    if (digits.startsWith(QLatin1Char('+')) || digits.startsWith(QLatin1Char('-'))) digits = digits.mid(1);
    if (digits.isEmpty()) return std::nullopt;
    for (QChar c : digits)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok || value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint32(value);
}

}  // namespace

bool RunReader::finished(const Run& run)
{
    return !run.status.isEmpty() && run.status != working;
}

namespace {

// The files of one run folder, read through one buffer per reading thread: a
// run's files are a few bytes each, and a buffer made and freed for each of
// them cost more than the read itself (tens of thousands at a start). The
// folder is opened once and its files opened relative to it, so the kernel
// walks the long path once per run, not once per file.
class SmallFiles {
public:
    explicit SmallFiles(const QString& base) : m_base(QFile::encodeName(base))
    {
        m_dir = ::open(m_base.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_PATH);
    }
    ~SmallFiles()
    {
        if (m_dir >= 0) ::close(m_dir);
    }
    SmallFiles(const SmallFiles&) = delete;
    SmallFiles& operator=(const SmallFiles&) = delete;

    // The file as UTF-8, trimmed; nothing when missing, unreadable or not UTF-8.
    std::optional<QString> word(const char* name, RunWords* words = nullptr)
    {
        RunFiles::countRead();
        if (m_dir < 0) return std::nullopt;
        // Without blocking and regular files only, as every data file is read.
        const int fd = ::openat(m_dir, name, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        if (fd < 0) return std::nullopt;
        QByteArray& buffer = this->buffer();
        ssize_t n;
        do n = ::read(fd, buffer.data(), size_t(buffer.size()));
        while (n < 0 && errno == EINTR);
        // Only a read that found nothing or filled the buffer may have met something
        // else than a regular file (a device, a pipe); a directory fails the read.
        // Asking every file what it is cost a call for each of thousands of files.
        bool regular = n > 0 && n < buffer.size();
        if (n == 0 || n >= buffer.size()) {
            struct stat st;
            regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
        }
        ::close(fd);
        if (!regular) return std::nullopt;
        if (n >= buffer.size()) {
            // A file larger than the buffer (a long question) goes to the general reader.
            const auto whole = Files::read(QFile::decodeName(m_base + name));
            return whole ? trimmedUtf8(*whole, nullptr) : std::nullopt;
        }
        return trimmedUtf8(QByteArrayView(buffer.constData(), n), words);
    }

    // The file as word() reads it, kept as UTF-8.
    RunText text(const char* name, RunWords* words = nullptr)
    {
        const auto text = word(name, words);
        if (!text) return std::nullopt;
        const RunText kept(*text);
        if (!words || kept.isUuid()) return kept;
        return RunText::fromUtf8(words->bytes(kept.utf8()));
    }

    static std::optional<QString> trimmedUtf8(QByteArrayView bytes, RunWords* words)
    {
        // Trimmed before decoding: the files are a word or a line, and most are plain ASCII.
        qsizetype from = 0, to = bytes.size();
        while (from < to && isSpace(bytes[from])) ++from;
        while (to > from && isSpace(bytes[to - 1])) --to;
        bytes = bytes.sliced(from, to - from);
        if (words)
            if (const QString* known = words->find(bytes)) return *known;
        std::optional<QString> text = decoded(bytes);
        if (words && text) words->add(bytes, *text);
        return text;
    }

    static std::optional<QString> decoded(QByteArrayView bytes)
    {
        bool ascii = true;
        for (const char c : bytes)
            if (uchar(c) >= 0x80) {
                ascii = false;
                break;
            }
        if (ascii) return QString::fromLatin1(bytes);
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = decoder.decode(bytes);
        if (decoder.hasError()) return std::nullopt;
        // White space beyond ASCII (a no-break space) trims as QString::trimmed does.
        return text.trimmed();
    }

    bool exists(const char* name) { return m_dir >= 0 && ::faccessat(m_dir, name, F_OK, 0) == 0; }

private:
    static constexpr qsizetype kBufferBytes = 16 * 1024;

    // The ASCII white space QString::trimmed takes off.
    static bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

    static QByteArray& buffer()
    {
        thread_local QByteArray bytes(kBufferBytes, Qt::Uninitialized);
        return bytes;
    }

    QByteArray m_base;  // with its closing slash
    int m_dir = -1;
};

// The run's files, into a run whose id and folder are set.
std::optional<Run> readInto(Run run, RunWords* words)
{
    SmallFiles files(run.file(QString()));
    auto question = files.word("input.md", words);
    if (!question) return std::nullopt;
    run.question = std::move(*question);
    // An empty status file is one the engine is still writing: the run goes on.
    auto status = files.word("status", words);
    run.status = status && !status->isEmpty() ? std::move(*status) : working;
    if (run.status == working) {
        const auto pidText = files.word("pid");
        if (pidText && !pidText->isEmpty()) {
            const auto pid = parsePid(*pidText);
            if (pid && !RunReader::running(*pid)) run.status = QStringLiteral("died");
        }
    }
    run.seen = files.exists("seen");
    run.resume = files.text("resume", words);
    run.sessionID = files.text("session_id");
    run.kind = files.word("kind", words);
    return run;
}

}  // namespace

std::optional<Run> RunReader::readRun(const QString& id, const QString& dir)
{
    Run run;
    run.id = id;
    run.setDir(dir);
    return readInto(std::move(run), nullptr);
}

std::optional<Run> RunReader::readRunIn(const QString& runsFolderSlash, const QString& name, RunWords* words)
{
    Run run;
    run.id = name;
    run.setDir(runsFolderSlash, name);
    return readInto(std::move(run), words);
}

const QString* RunWords::find(QByteArrayView bytes) const
{
    // A key over the bytes themselves: looking up allocates nothing.
    const auto it = m_known.constFind(QByteArray::fromRawData(bytes.data(), bytes.size()));
    return it == m_known.cend() ? nullptr : &*it;
}

void RunWords::add(QByteArrayView bytes, const QString& text)
{
    if (bytes.size() > kLongest || m_known.size() >= kMost) return;
    m_known.insert(bytes.toByteArray(), text);
}

QByteArray RunWords::bytes(const QByteArray& bytes)
{
    if (const auto known = m_bytes.constFind(bytes); known != m_bytes.cend()) return *known;
    if (bytes.size() <= kLongest && m_bytes.size() < kMost) m_bytes.insert(bytes);
    return bytes;
}

bool RunReader::running(qint64 pid)
{
    // 0 and negative numbers name process groups, never the run's own process.
    if (pid <= 0) return false;
    Processes& processes = Processes::shared();
    if (!processes.alive(pid)) return false;
    const auto program = processes.program(pid);
    if (!program) return true;  // cannot tell: do not call it dead
    if (looksLikeEngine(*program)) return true;
    const auto args = processes.arguments(pid);
    return args && commandLooksLikeEngine(*args);
}
