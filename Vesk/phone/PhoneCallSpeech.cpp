// The reply's way to the phone: each streamed sentence rendered into audio in
// order, the end of a turn, the "Mm-hm." clip, and the phone's audio heard.
#include "phone/PhoneCall.h"

#include "agents/AgentStore.h"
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
    // Punctuation inside the text stays: "Mm-hm." becomes "mm-hm", the form in which spoke() lists
    // the phrases it compares with.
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
    // O_EXCL makes the open fail when the name already exists, and O_NOFOLLOW when it is a
    // symbolic link, so the audio goes into a file created here.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    qsizetype done = 0;
    while (done < bytes.size()) {
        // One write may take fewer bytes than it is given, so the loop goes on from `done`; an
        // error ends it, and the short count then makes the result false.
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
    // Waits for the recording before it, so that two are not transcribed at once.
    if (previous) (void)co_await *previous;
    QString text;
    const QString file = QDir::tempPath() + QStringLiteral("/vesk-phone-") +
                         QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".wav");
    // Audio of 3200 bytes or fewer, or a file that can't be written, skips recognition and leaves
    // the text empty; the job is finished all the same, since transcribe() waits for it.
    if (audio.size() > 3200 && writePrivate(file, audio)) text = co_await transcribe(file);
    // Also clears away a file that was written only in part.
    QFile::remove(file);
    mine.finish(text);
}

}  // namespace

// Takes the reply one sentence at a time: strips the end mark, drops what should stay unspoken and
// queues the rest behind the sentence before it.
void PhoneCall::spoke(const QString& said)
{
    // Once finished() has cleared `current`, a late sentence belongs to no turn and is dropped.
    if (!current) return;
    const QString id = *current;
    QString sentence = said;
    if (sentence.contains(PhoneTalk::endMark())) {
        sentence = trimmedBlanks(sentence.remove(PhoneTalk::endMark()));
        // The answer to a question doesn't end the call: after "Are you there?" the mark is still
        // removed and the sentence spoken, but `end` stays false.
        const QString heard = turns.contains(id) ? turns[id].heard.trimmed() : QString();
        if (heard.endsWith(u'?')) {
            PhoneTalk::trace(QStringLiteral("mac   end of call ignored (they asked a question)"));
        } else {
            if (turns.contains(id)) turns[id].end = true;
            PhoneTalk::trace(QStringLiteral("mac   Mirel ends the call after this reply"));
            Log::line(QStringLiteral("phone: Mirel hangs up after saying goodbye"));
        }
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
    // The whole sentence has to match: after an instant "Mm-hm.", "Right." is dropped while
    // "Right, let's see." is spoken.
    if (backchanneled.contains(id) && acknowledgements.contains(plain)) {
        PhoneTalk::trace(dropped + sentence + QStringLiteral("\" (said already)"));
        return;
    }
    if (turns.contains(id) && !turns[id].t.contains(QStringLiteral("text"))) turns[id].t.insert(QStringLiteral("text"), Time::now());
    PhoneTalk::trace(QStringLiteral("mac   claude said : ") + sentence);

    // Each job replaces the last one in m_render before it starts, so the sentences form a chain
    // and finished() can wait on its tail.
    const std::optional<PhoneJob> previous = m_render;
    const PhoneJob mine;
    m_render = mine;
    renderJob(previous, mine, sentence, id);
}

QCoro::Task<> PhoneCall::renderJob(std::optional<PhoneJob> previous, PhoneJob mine, QString sentence, QString id)
{
    // The call may be destroyed during a co_await, so this pointer is checked after each one
    // before a member is touched.
    QPointer<PhoneCall> self = this;
    if (previous) (void)co_await *previous;
    if (!self) {
        // Finished even with nothing rendered, or the next sentence in the chain would go on
        // waiting.
        mine.finish();
        co_return;
    }
    const QStringList made = co_await m_parts.render(sentence);
    // The turn can be pruned while its sentence renders; turns[id] would then bring it back as an
    // empty one.
    if (!self || !self->turns.contains(id)) {
        removeAll(made);  // nobody can fetch them any more
        mine.finish();
        co_return;
    }
    Turn& turn = turns[id];
    if (!turn.t.contains(QStringLiteral("voiced"))) turn.t.insert(QStringLiteral("voiced"), Time::now());
    // The empty name keeps `audio` as long as `sentences`, so the phone still gets the text under
    // the right index.
    if (made.isEmpty()) {
        turn.sentences << sentence;
        turn.audio << QString();
        PhoneTalk::trace(QStringLiteral("mac   no voice for: ") + sentence);
    }
    // Two files a and b for one sentence add the pairs (sentence, a) and (empty, b): one index
    // serves both lists, and the text is sent once.
    for (qsizetype i = 0; i < made.size(); ++i) {
        const QString name = keepAudio(made[i]);
        turns[id].sentences << (i == 0 ? sentence : QString());
        turns[id].audio << name;
    }
    mine.finish();
}

void PhoneCall::finished(const QString& run, const std::optional<QString>& id, bool ok)
{
    if (id) sessionID = id;
    PhoneTalk::trace(QStringLiteral("mac   claude done ") + (ok ? QString() : QStringLiteral("(failed)")));
    if (!current) return;
    const QString turn = *current;
    // Cleared at once, so the next turn isn't refused as busy while the last sentences of this one
    // still render.
    current.reset();
    const std::optional<Run> found = findRun(run);
    if (found) m_parts.store().operations().markSeen({*found});
    const std::optional<QString> problem = ok ? std::nullopt : failure(found);
    // m_render is the last sentence queued, so waiting on it covers the whole reply.
    finishJob(m_render, ok, turn, problem);
    // At 21 turns, all but the one just finished and the latest go, leaving one or two; a render
    // still under way for a removed turn deletes its own files.
    if (turns.size() > 20) {
        for (auto it = turns.begin(); it != turns.end();) {
            if (it.key() == turn || (latest && it.key() == *latest)) ++it;
            else it = turns.erase(it);
        }
    }
}

QCoro::Task<> PhoneCall::finishJob(std::optional<PhoneJob> rendering, bool ok, QString id, std::optional<QString> problem)
{
    QPointer<PhoneCall> self = this;
    if (rendering) (void)co_await *rendering;
    if (!self) co_return;
    // The apology is for a turn with nothing to show; one that failed after its first sentence, or
    // had an instant "Mm-hm.", simply ends.
    if (!ok && turns.contains(id) && turns[id].sentences.isEmpty()) {
        const QString apology = PhoneCallTexts::apology(problem);
        PhoneTalk::trace(QStringLiteral("mac   failed: ") + apology);
        const QStringList made = co_await m_parts.render(apology);
        if (!self) {
            removeAll(made);
            co_return;
        }
        // Kept for the phone to fetch, then removed like every reply's audio.
        const QString name = made.isEmpty() ? QString() : keepAudio(made.first());
        removeAll(made.mid(1));
        if (turns.contains(id)) {
            turns[id].sentences << apology;
            turns[id].audio << name;
        }
    }
    // Set last, so a polling phone isn't told "done" before the remaining sentences or the apology
    // are in place.
    if (turns.contains(id)) turns[id].done = true;
}

// Starts the clip and returns without waiting; a turn that comes before it is ready goes without.
void PhoneCall::makeBackchannel()
{
    backchannelJob();
}

QCoro::Task<> PhoneCall::backchannelJob()
{
    QPointer<PhoneCall> self = this;
    const QStringList made = co_await m_parts.render(QStringLiteral("Mm-hm."));
    if (!self || made.isEmpty() || backchannel) {
        // Another warm-up's clip got there first, or nobody is left to play it.
        removeAll(made);
        co_return;
    }
    const QString name = QStringLiteral("backchannel-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() +
                         QStringLiteral(".wav");
    files.insert(name, made.first());
    removeAll(made.mid(1));
    backchannel = name;
}

QCoro::Task<QString> PhoneCall::transcribe(QByteArray audio)
{
    // What comes in here passes through one queue, so recordings are heard in the order they were
    // handed over.
    const std::optional<PhoneJob> previous = m_hearing;
    const PhoneJob mine;
    m_hearing = mine;
    hear(previous, mine, std::move(audio), m_parts.transcribe);
    co_return co_await mine;
}

QCoro::Task<> PhoneCall::pieceJob(std::optional<PhoneJob> previous, PhoneJob mine, QString utt, int seq, QByteArray audio)
{
    QPointer<PhoneCall> self = this;
    if (previous) (void)co_await *previous;
    if (!self) {
        mine.finish();
        co_return;
    }
    const QString text = co_await transcribe(audio);
    if (self) {
        // Keyed by number, so the pieces can be joined in spoken order.
        pieces[utt].insert(seq, text);
        pieceAt.insert(utt, Time::now());
        PhoneTalk::trace(QStringLiteral("mac   piece heard utt ") + utt + QStringLiteral(" #%1: ").arg(seq) + text);
    }
    // turn() waits on this job before it joins the pieces, so it is finished on the early return
    // above as well.
    mine.finish();
}

void PhoneCall::forgetWhere(double seconds)
{
    // Held to one day at most: 86400 s makes 86,400,000 ms, which fits an int. A negative time
    // counts as 0.
    m_forgetting = m_parts.schedule(int(std::clamp(seconds, 0.0, 86400.0) * 1000), [this] {
        phoneAt.reset();
        geocodedAt.reset();
    });
}

void PhoneCall::placeName(double lat, double lon)
{
    const QDateTime now = Time::now();
    if (!PhoneTalk::lookupDue(geocodedAt, lat, lon, now)) return;
    // Noted before the answer comes, so further calls during the lookup are measured against this
    // one.
    geocodedAt = PhoneTalk::Lookup{lat, lon, now};
    PlaceNamer::shared().lookUp(lat, lon, this, [this](QList<PlaceNamer::Placemark> placemarks) {
        const std::optional<QString> place = PhoneTalk::placeText(placemarks);
        if (!place) return;
        // The position may have been forgotten during the lookup; the name then has nowhere to go.
        if (phoneAt) phoneAt->place = place;
        PhoneTalk::trace(QStringLiteral("mac   phone's place name found"));
    });
}

std::optional<QString> PhoneCall::whereNote() const
{
    return PhoneTalk::whereNote(phoneAt, Time::now(), PhoneTalk::usUnits());
}
