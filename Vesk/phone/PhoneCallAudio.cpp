/*
 * Gives the current turn its spoken audio and turns recordings into text. spoke() filters a
 * sentence and starts a render job that waits for the one before it, so the turn's sentences and
 * audio names are appended in the order spoken. finished() frees the current turn at once, but the
 * turn is marked done only after the last render job. Recordings are chained in the same way
 * through m_hearing, so hearing and rendering don't hold each other up. The jobs meet in the
 * shared PhoneCallState, where a turn can vanish during a wait, so it is looked up again
 * afterwards.
 */
#include "phone/PhoneCallAudio.h"

#include "agents/AgentStore.h"
#include "base/Json.h"
#include "base/Log.h"
#include "base/Time.h"
#include "phone/PhoneCallTexts.h"
#include "phone/PhoneTalk.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QUuid>
#include <algorithm>

#include <fcntl.h>
#include <unistd.h>

namespace {

const QString dropped = QStringLiteral("mac   dropped     \"");

// Trims white space and punctuation from both ends, in lower case.
QString normalised(const QString& sentence)
{
    // Only the ends are cut: "Mm-hm." becomes "mm-hm" with its hyphen kept, and a text of nothing
    // but punctuation becomes empty.
    QString text = sentence.toLower();
    while (!text.isEmpty() && (text.front().isSpace() || text.front().isPunct())) text.remove(0, 1);
    while (!text.isEmpty() && (text.back().isSpace() || text.back().isPunct())) text.chop(1);
    return text;
}

QString trimmedBlanks(QString text)
{
    while (!text.isEmpty() && (text.front() == u' ' || text.front() == u'\t')) text.remove(0, 1);
    while (!text.isEmpty() && (text.back() == u' ' || text.back() == u'\t')) text.chop(1);
    return text;
}

void removeAll(const QStringList& paths)
{
    for (const QString& path : paths) QFile::remove(path);
}

// Writes the audio for the recogniser into a file only its owner can read.
bool writePrivate(const QString& path, const QByteArray& bytes)
{
    // O_EXCL makes the call fail if anything already has this name, a symbolic link included, so
    // an existing file is not written to.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    qsizetype done = 0;
    // write() may take fewer bytes than asked, so the loop goes on from `done`. An error ends it
    // early, and the size comparison at the end then reports failure.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n <= 0) break;
        done += n;
    }
    ::close(fd);
    return done == bytes.size();
}

// One transcription after the one before it; the file never outlives it.
QCoro::Task<> hear(std::optional<PhoneJob> previous, PhoneJob mine, QByteArray audio,
                   std::function<QCoro::Task<QString>(QString)> transcribe)
{
    // Everything this job needs was passed by value and it uses no member, so it can run to its
    // end after the call object is gone.
    if (previous) (void)co_await *previous;
    QString text;
    const QString file = QDir::tempPath() + QStringLiteral("/vesk-phone-") +
                         QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".wav");
    // At the 32000 bytes a second that chunkRoute() reckons with, 3200 bytes are a tenth of a
    // second. A clip of that size or less is not transcribed and counts as nothing heard.
    if (audio.size() > 3200 && writePrivate(file, audio)) text = co_await transcribe(file);
    QFile::remove(file);
    // Finished even with an empty text, because the next transcription waits for this job.
    mine.finish(text);
}

}  // namespace

PhoneCallAudio::PhoneCallAudio(Call& call, PhoneCallState& state, Transcribe transcribe)
    : m_call(call), m_state(state), m_transcribe(std::move(transcribe))
{
}

void PhoneCallAudio::spoke(const QString& said)
{
    // A sentence that comes when no turn is current, for instance after finished(), has nowhere to
    // go and is dropped.
    if (!m_state.current) return;
    const QString id = *m_state.current;
    QString sentence = said;
    if (sentence.contains(PhoneTalk::endMark())) {
        sentence = trimmedBlanks(sentence.remove(PhoneTalk::endMark()));
        const QString heard = m_state.turns.contains(id) ? m_state.turns[id].heard.trimmed() : QString();
        // The end mark is cut from the sentence either way, but it sets the turn's `end` only if
        // the caller's own words did not finish with a question mark.
        if (heard.endsWith(u'?')) {
            PhoneTalk::trace(QStringLiteral("mac   end of call ignored (they asked a question)"));
        } else {
            if (m_state.turns.contains(id)) m_state.turns[id].end = true;
            PhoneTalk::trace(QStringLiteral("mac   Mirel ends the call after this reply"));
            Log::line(QStringLiteral("phone: Mirel hangs up after saying goodbye"));
        }
        // The mark came alone: there is nothing to render, though `end` may have been set above.
        if (sentence.isEmpty()) return;
    }
    const QString plain = normalised(sentence);
    if (plain == QLatin1String("no response requested")) {
        PhoneTalk::trace(dropped + sentence + QStringLiteral("\" (not spoken)"));
        return;
    }
    static const QStringList acknowledgements{QStringLiteral("mm-hm"), QStringLiteral("mm hm"), QStringLiteral("mhm"),
                                              QStringLiteral("mm-hmm"), QStringLiteral("uh-huh"), QStringLiteral("go on"),
                                              QStringLiteral("right")};
    if (m_state.backchanneled.contains(id) && acknowledgements.contains(plain)) {
        PhoneTalk::trace(dropped + sentence + QStringLiteral("\" (said already)"));
        return;
    }
    // Stamped once, by the first sentence let through, so the time measured from "heard" is the
    // wait for the first words.
    if (m_state.turns.contains(id) && !m_state.turns[id].t.contains(QStringLiteral("text"))) m_state.turns[id].t.insert(QStringLiteral("text"), Time::now());
    PhoneTalk::trace(QStringLiteral("mac   claude said : ") + sentence);

    // The old tail of the chain is taken before the new job replaces it; the other way round, the
    // job would wait for itself.
    const std::optional<PhoneJob> previous = m_render;
    const PhoneJob mine;
    m_render = mine;
    renderJob(previous, mine, sentence, id);
}

QCoro::Task<> PhoneCallAudio::renderJob(std::optional<PhoneJob> previous, PhoneJob mine, QString sentence, QString id)
{
    QPointer<PhoneCallAudio> self = this;
    if (previous) (void)co_await *previous;
    // Each early exit also finishes the job, or the jobs waiting behind it would never go on.
    if (!self) {
        mine.finish();
        co_return;
    }
    const QStringList made = co_await m_call.render(sentence);
    if (!self || !m_state.turns.contains(id)) {
        removeAll(made);  // nobody can fetch them any more
        mine.finish();
        co_return;
    }
    PhoneCallState::Turn& turn = m_state.turns[id];
    if (!turn.t.contains(QStringLiteral("voiced"))) turn.t.insert(QStringLiteral("voiced"), Time::now());
    // The sentence still gets an entry, with an empty audio name, because both lists must stay
    // equally long: the poll cuts them at the same index.
    if (made.isEmpty()) {
        turn.sentences << sentence;
        turn.audio << QString();
        PhoneTalk::trace(QStringLiteral("mac   no voice for: ") + sentence);
    }
    // The text goes with the first file only. Three files for one sentence give the sentence and
    // two empty strings beside three names.
    for (qsizetype i = 0; i < made.size(); ++i) {
        const QString name = m_call.keepAudio(made[i]);
        m_state.turns[id].sentences << (i == 0 ? sentence : QString());
        m_state.turns[id].audio << name;
    }
    mine.finish();
}

void PhoneCallAudio::finished(const QString& run, const std::optional<QString>& id, bool ok)
{
    if (id) m_state.sessionID = id;
    PhoneTalk::trace(QStringLiteral("mac   claude done ") + (ok ? QString() : QStringLiteral("(failed)")));
    if (!m_state.current) return;
    const QString turn = *m_state.current;
    // Cleared before the audio is ready, so the next turn can begin while this one is still being
    // rendered.
    m_state.current.reset();
    const std::optional<Run> found = findRun(run);
    if (found) m_call.store().operations().markSeen({*found});
    const std::optional<QString> problem = ok ? std::nullopt : failure(found);
    finishJob(m_render, ok, turn, problem);
    // With 21 or more turns, just this one and the latest stay. A render job for a removed turn
    // finds it missing and deletes its files.
    if (m_state.turns.size() > 20) {
        for (auto it = m_state.turns.begin(); it != m_state.turns.end();) {
            if (it.key() == turn || (m_state.latest && it.key() == *m_state.latest)) ++it;
            else it = m_state.turns.erase(it);
        }
    }
}

QCoro::Task<> PhoneCallAudio::finishJob(std::optional<PhoneJob> rendering, bool ok, QString id, std::optional<QString> problem)
{
    QPointer<PhoneCallAudio> self = this;
    if (rendering) (void)co_await *rendering;
    if (!self) co_return;
    // The apology is for a failed turn that has no sentence yet; one with sentences is simply
    // marked done.
    if (!ok && m_state.turns.contains(id) && m_state.turns[id].sentences.isEmpty()) {
        const QString apology = PhoneCallTexts::apology(problem);
        PhoneTalk::trace(QStringLiteral("mac   failed: ") + apology);
        const QStringList made = co_await m_call.render(apology);
        if (!self) {
            removeAll(made);
            co_return;
        }
        // Kept for the phone to fetch, then removed like every reply's audio.
        const QString name = made.isEmpty() ? QString() : m_call.keepAudio(made.first());
        removeAll(made.mid(1));
        if (m_state.turns.contains(id)) {
            m_state.turns[id].sentences << apology;
            m_state.turns[id].audio << name;
        }
    }
    // Set last, so a poll that sees `done` also sees the sentences and audio that came before it.
    if (m_state.turns.contains(id)) m_state.turns[id].done = true;
}

void PhoneCallAudio::makeBackchannel()
{
    backchannelJob();
}

QCoro::Task<> PhoneCallAudio::backchannelJob()
{
    QPointer<PhoneCallAudio> self = this;
    const QStringList made = co_await m_call.render(QStringLiteral("Mm-hm."));
    if (!self || made.isEmpty() || m_state.backchannel) {
        // Another warm-up's clip got there first, or nobody is left to play it.
        removeAll(made);
        co_return;
    }
    const QString name = QStringLiteral("backchannel-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() +
                         QStringLiteral(".wav");
    // Entered in `files` directly and not through keepAudio(), whose names expire, since the same
    // clip serves many turns.
    m_state.files.insert(name, made.first());
    removeAll(made.mid(1));
    m_state.backchannel = name;
}

QCoro::Task<QString> PhoneCallAudio::transcribe(QByteArray audio)
{
    const std::optional<PhoneJob> previous = m_hearing;
    const PhoneJob mine;
    // Pieces and whole clips share this one chain. hear() is started without waiting, and its text
    // comes back through `mine`.
    m_hearing = mine;
    hear(previous, mine, std::move(audio), m_transcribe);
    co_return co_await mine;
}

QCoro::Task<> PhoneCallAudio::pieceJob(std::optional<PhoneJob> previous, PhoneJob mine, QString utt, int seq, QByteArray audio)
{
    QPointer<PhoneCallAudio> self = this;
    if (previous) (void)co_await *previous;
    if (!self) {
        mine.finish();
        co_return;
    }
    const QString text = co_await transcribe(audio);
    if (self) {
        m_state.pieces[utt].insert(seq, text);
        // Stamped again once the text is there, so the utterance's age counts from its last sign
        // of progress and not from the upload.
        m_state.pieceAt.insert(utt, Time::now());
        PhoneTalk::trace(QStringLiteral("mac   piece heard utt ") + utt + QStringLiteral(" #%1: ").arg(seq) + text);
    }
    mine.finish();
}

std::optional<Run> PhoneCallAudio::findRun(const QString& id)
{
    AgentStore& store = m_call.store();
    store.refresh();
    const RunTable runs = store.runs();
    for (const QList<Run>& list : runs)
        for (const Run& run : list)
            if (run.id == id) return run;
    return std::nullopt;
}

std::optional<QString> PhoneCallAudio::failure(const std::optional<Run>& run)
{
    // Without a run there is no folder to read, and finishJob() passes an empty problem on to the
    // apology.
    if (!run) return std::nullopt;
    return PhoneCallTexts::failure(Json::objectFile(run->dir() + QStringLiteral("/meta.json")).optional());
}
