/*
 * Plays a scripted milestone on a ticket list held in memory, with timers standing between the
 * steps. rank and ask wait and then write their results; start queues the picked tickets and sets
 * one worker going per repository. In a worker, work chooses the next queued ticket and take
 * carries it through doing to done, then calls work again, until the last worker moves the step to
 * review. One signal without details announces changes, so listeners reread the state. Timer
 * callbacks look tickets up by id again, because the list may have been replaced while they
 * waited.
 */
#include "board/WorkflowMock.h"

#include "base/Later.h"

#include <QTimer>
#include <QUuid>

#include <algorithm>

namespace {

// Leaves the rest at its defaults: proposed, not picked, no rank.
MockTicket ticket(qint64 id, const char* repo, const char* title, const char* about, const char* estimate)
{
    MockTicket t;
    t.id = id;
    t.repo = QString::fromUtf8(repo);
    t.title = QString::fromUtf8(title);
    t.about = QString::fromUtf8(about);
    t.estimate = QString::fromUtf8(estimate);
    return t;
}

struct Ranking {
    qint64 rank;
    const char* reason;
};

// Keyed by ticket id, not by rank: id 3 has rank 2. Each sample ticket has an entry, so a change
// to the sample's ids has to be matched here.
const QHash<qint64, Ranking>& rankTable()
{
    static const QHash<qint64, Ranking> t{
        {1, {1, "Unblocks the demo"}},        {3, {2, "Needs 1; the demo itself"}},
        {5, {3, "Small and safe"}},           {2, {4, "Nice to have for the demo"}},
        {6, {5, "After the demo works"}},     {4, {6, "Can wait"}},
    };
    return t;
}

const QString newIdea = QStringLiteral("New idea: not ranked against the plan yet");

}  // namespace

WorkflowMock::Schedule WorkflowMock::mainQueue() { return Later::mainQueue(); }

WorkflowMock::WorkflowMock(Schedule schedule, QObject* parent)
    : QObject(parent), m_schedule(std::move(schedule)), m_tickets(sample())
{
}

// Destroying m_timers drops the pending handles, so no callback that captured this object runs
// after it.
WorkflowMock::~WorkflowMock() = default;

const QStringList& WorkflowMock::steps()
{
    static const QStringList s{QStringLiteral("Draft"), QStringLiteral("Rank"), QStringLiteral("Pick"),
                               QStringLiteral("Run"), QStringLiteral("Review")};
    return s;
}

const QStringList& WorkflowMock::repoOrder()
{
    static const QStringList r{QStringLiteral("tromble"), QStringLiteral("vintrel"), QStringLiteral("adapters"),
                               QStringLiteral("website")};
    return r;
}

const QHash<QString, Palette::System>& WorkflowMock::repoColors()
{
    using S = Palette::System;
    static const QHash<QString, S> c{{QStringLiteral("tromble"), S::blue}, {QStringLiteral("vintrel"), S::purple},
                                     {QStringLiteral("adapters"), S::green}, {QStringLiteral("website"), S::teal}};
    return c;
}

QList<MockTicket> WorkflowMock::sample()
{
    return {
        ticket(1, "adapters", "PiDog server", "Fixed commands and sensor reads on the Pi", "2h"),
        ticket(2, "adapters", "Traskel location feed", "Phone location and motion to Tromble", "1h"),
        ticket(3, "tromble", "Talk to PiDog", "A Tromble agent that sends it commands", "1h"),
        ticket(4, "tromble", "Scheduled meetings", "Meetings in Calendar with a ping", "3h"),
        ticket(5, "vintrel", "Patrol: signed claude", "Check the official claude binary before a run", "1h"),
        ticket(6, "website", "PiDog demo page", "A short video and one paragraph", "2h"),
    };
}

// Like the setters below, signals only on a real change, so a listener that sets the same value
// again starts no loop.
void WorkflowMock::setStep(int step)
{
    if (m_step == step) return;
    m_step = step;
    Q_EMIT changed();
}

void WorkflowMock::setPaused(bool paused)
{
    if (m_paused == paused) return;
    m_paused = paused;
    Q_EMIT changed();
}

void WorkflowMock::setAsking(const std::optional<qint64>& id)
{
    if (m_asking == id) return;
    m_asking = id;
    Q_EMIT changed();
}

void WorkflowMock::setQuestion(const QString& text)
{
    if (m_question == text) return;
    m_question = text;
    Q_EMIT changed();
}

void WorkflowMock::setThinking(bool on)
{
    if (m_thinking == on) return;
    m_thinking = on;
    Q_EMIT changed();
}

// Compares the lists ticket by ticket; a script step that changes nothing sends no signal.
void WorkflowMock::setTickets(const QList<MockTicket>& tickets)
{
    if (m_tickets == tickets) return;
    m_tickets = tickets;
    Q_EMIT changed();
}

void WorkflowMock::togglePicked(qint64 id)
{
    MockTicket* t = find(id);
    if (!t) return;
    t->picked = !t->picked;
    Q_EMIT changed();
}

// The pointer leads into m_tickets and holds only until that list is changed or replaced, so
// callers use it at once and do not keep it. With duplicate ids the first ticket wins.
MockTicket* WorkflowMock::find(qint64 id)
{
    for (MockTicket& t : m_tickets)
        if (t.id == id) return &t;
    return nullptr;
}

// Keeps repoOrder's order and leaves out repositories without tickets. A ticket whose repository
// is missing from repoOrder would get no worker in start, and once queued it would keep the run
// from reaching review.
QStringList WorkflowMock::repos() const
{
    QStringList out;
    for (const QString& repo : repoOrder())
        if (std::any_of(m_tickets.begin(), m_tickets.end(), [&](const MockTicket& t) { return t.repo == repo; })) out << repo;
    return out;
}

QList<MockTicket> WorkflowMock::tickets(const QString& repo) const
{
    QList<MockTicket> out;
    for (const MockTicket& t : m_tickets)
        if (t.repo == repo) out << t;
    // Unranked tickets sort by id, ranked ones by rank: after ranking, "adapters" lists ticket 1
    // (rank 1) before ticket 2 (rank 4). This is also the order in which a worker takes them.
    std::stable_sort(out.begin(), out.end(), [](const MockTicket& a, const MockTicket& b) {
        return a.rank.value_or(a.id) < b.rank.value_or(b.id);
    });
    return out;
}

QList<MockTicket> WorkflowMock::picked() const
{
    QList<MockTicket> out;
    for (const MockTicket& t : m_tickets)
        if (t.picked) out << t;
    return out;
}

// Picked tickets that are still proposed do not count as running.
bool WorkflowMock::running() const
{
    return std::any_of(m_tickets.begin(), m_tickets.end(), [](const MockTicket& t) {
        return t.state == QLatin1String("queued") || t.state == QLatin1String("doing");
    });
}

// Runs the work once after the delay. The handle stays in m_timers until then, because dropping it
// would cancel the callback.
void WorkflowMock::after(int ms, std::function<void()> then)
{
    // The callback must know its own handle, which exists only once the callback has been passed
    // on; the shared slot is filled in afterwards. The pointer is only compared, and m_timers
    // keeps the ownership.
    auto key = std::make_shared<QObject*>(nullptr);
    auto handle = m_schedule(ms, [this, key, then = std::move(then)] {
        // Done with this timer: forget it before its work sets the next one.
        const auto it = std::find_if(m_timers.begin(), m_timers.end(), [&](const auto& h) { return h.get() == *key; });
        if (it != m_timers.end()) m_timers.erase(it);
        then();
    });
    *key = handle.get();
    m_timers.push_back(std::move(handle));
}

void WorkflowMock::rank()
{
    setThinking(true);
    after(1200, [this] {
        // Copied when the timer fires, not at the press, so the ranking covers the tickets present
        // by then.
        QList<MockTicket> list = m_tickets;
        for (MockTicket& t : list) {
            const auto it = rankTable().constFind(t.id);
            if (it != rankTable().cend()) {
                t.rank = it->rank;
                t.reason = QString::fromUtf8(it->reason);
            } else {
                // An added ticket lands behind the table's ranks: id 101 gets 151, too high to be
                // picked below or shown as a number.
                t.rank = t.id + 50;
                t.reason = newIdea;
            }
            // Replaces earlier picks with the top three ranks, which in the sample are tickets 1,
            // 3 and 5.
            t.picked = *t.rank < 4;
        }
        // The tickets go first, so that listeners told of the Pick step already find ranks and
        // picks in place.
        setTickets(list);
        setThinking(false);
        setStep(2);
    });
}

void WorkflowMock::ask(qint64 id, const QString& text)
{
    // An unknown id leaves before thinking is switched on, as no timer would switch it off again.
    if (!find(id)) return;
    setThinking(true);
    after(1000, [this, id, text] {
        // The ticket may have left the list during the wait; thinking ends either way.
        if (MockTicket* t = find(id)) {
            const QString answer = QStringLiteral("You asked: “") + text +
                                   QStringLiteral("”. My take: keep it in this milestone if the demo needs it; otherwise the next one.");
            if (t->answer != answer) {
                t->answer = answer;
                Q_EMIT changed();
            }
        }
        setThinking(false);
    });
}

void WorkflowMock::start()
{
    QList<MockTicket> list = m_tickets;
    // Only proposed tickets are queued, so a picked one that is already done does not run twice.
    for (MockTicket& t : list)
        if (t.picked && t.state == QLatin1String("proposed")) t.state = QStringLiteral("queued");
    setTickets(list);
    setPaused(false);
    setStep(3);
    // Repositories run side by side, while the tickets within one run in turn. With picks 1, 3 and
    // 5 three workers each take a ticket, and the one for "website" finds nothing and ends.
    for (const QString& repo : repos()) after(0, [this, repo] { work(repo); });
}

void WorkflowMock::work(const QString& repo)
{
    // Walks a sorted copy, so take may change the real ticket; one ticket is taken per call, and
    // take calls back here when it is done.
    for (const MockTicket& t : tickets(repo)) {
        if (t.state != QLatin1String("queued")) continue;
        take(repo, t.id);
        return;
    }
    // A worker that runs out while others still have tickets just ends; the last one moves to
    // review. The step check keeps a late worker from moving a practice that has left the Run
    // step.
    if (!running() && m_step == 3) setStep(4);
}

void WorkflowMock::take(const QString& repo, qint64 id)
{
    // A pause holds the worker before its next ticket, never inside one.
    if (m_paused) {
        // Looks again every 200 ms. The ticket stays queued meanwhile, so running() holds and the
        // step cannot move on to review.
        after(200, [this, repo, id] { take(repo, id); });
        return;
    }
    MockTicket* t = find(id);
    if (!t) return;
    t->state = QStringLiteral("doing");
    Q_EMIT changed();
    after(2000, [this, repo, id] {
        MockTicket* t = find(id);
        if (!t) return;
        t->state = QStringLiteral("done");
        // A UUID's text starts with eight hex digits before its first dash, so the seven taken
        // here contain no dash.
        t->proof = QStringLiteral("mock-") + QUuid::createUuid().toString(QUuid::WithoutBraces).left(7).toLower();
        Q_EMIT changed();
        work(repo);
    });
}

void WorkflowMock::nextMilestone()
{
    QList<MockTicket> list;
    // Loops over copies: finished tickets are left out, and the others lose pick, rank, reason and
    // answer so that they are ranked afresh.
    for (MockTicket t : std::as_const(m_tickets)) {
        if (t.state == QLatin1String("done")) continue;
        t.picked = false;
        t.rank.reset();
        t.reason.reset();
        t.answer.reset();
        list << t;
    }
    // The counter rises before use, so the first call adds tickets 101 and 102 and the next one
    // 103 and 104.
    MockTicket pricing = ticket(++m_nextID, "website", "Pricing page", "Free core, paid packs", "2h");
    MockTicket open = ticket(++m_nextID, "vintrel", "Open-source it", "Publish under dunmarra", "3h");
    list << pricing << open;
    setTickets(list);
    ++m_milestone;
    // Set directly so that milestone and step share the signal below; during the one from
    // setTickets both still have their old values.
    m_step = 0;
    Q_EMIT changed();
}

// The asked ticket, the question and m_nextID stay as they are, so tickets added later get ids not
// given out before.
void WorkflowMock::reset()
{
    m_tickets = sample();
    m_step = 0;
    m_milestone = 1;
    m_paused = false;
    m_thinking = false;
    Q_EMIT changed();
}
