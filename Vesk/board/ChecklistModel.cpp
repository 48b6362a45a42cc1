/*
 * Keeps the last reply of the engine's checklist and sends the verbs that change it. A verb goes
 * through run(), which starts the engine and wraps its answer in an Outcome; the answer is queued
 * by deliver() and runs once no Hold is left. No verb touches the cards here: they change in
 * apply(), when the "show" that load() sends has been answered. The views read the filtered cards
 * through items() and what builds on it.
 */
#include "board/ChecklistModel.h"

#include "agents/EngineRead.h"
#include "app/HistoryDate.h"
#include "base/Text.h"
#include "board/ChecklistActions.h"
#include "board/ChecklistReply.h"
#include "platform/Alerts.h"

#include <QRegularExpression>
#include <algorithm>

// Holds are counted, not flagged, so they can nest: with two alive, the end of the first lets no
// answer through.
ChecklistModel::Hold::Hold(ChecklistModel& board) : m_board(&board)
{
    ++board.m_holds;
}

ChecklistModel::Hold::~Hold()
{
    // The board may have been destroyed while an alert was open; the QPointer is null then.
    if (!m_board) return;
    --m_board->m_holds;
    m_board->release();
}

ChecklistModel::ChecklistModel(QObject* parent) : QObject(parent) {}

ChecklistModel::~ChecklistModel() = default;

// The selection is announced before `picked` is updated, so a listener to the first signal can
// still read the old picked card.
void ChecklistModel::setSelection(const QSet<qint64>& ids)
{
    assign(m_selection, ids, Field::selection);
    setPicked(m_selection.size() == 1 ? std::optional<qint64>(*m_selection.cbegin()) : std::nullopt);
}

void ChecklistModel::setFilter(const std::optional<QString>& tag)
{
    assign(m_filter, tag, Field::filter);
}

QStringList ChecklistModel::scope() const
{
    if (m_mission) return {QStringLiteral("--mission"), *m_mission};
    return {QStringLiteral("--repo"), m_repo.value_or(QString())};
}

QString ChecklistModel::scopeKey() const
{
    if (m_mission) return QStringLiteral("mission:") + *m_mission;
    return QStringLiteral("repo:") + m_repo.value_or(QString());
}

QList<ChecklistItem> ChecklistModel::items() const
{
    // No filter and an empty filter differ: none returns every card, "" only those without a
    // repository.
    if (!m_filter) return m_everything;
    QList<ChecklistItem> out;
    for (const ChecklistItem& c : m_everything)
        if (c.repo.value_or(QString()) == *m_filter) out.append(c);
    return out;
}

int ChecklistModel::count(const QString& list) const
{
    const QList<ChecklistItem> shown = items();
    return int(std::count_if(shown.begin(), shown.end(), [&](const ChecklistItem& c) { return c.list == list; }));
}

QList<ChecklistItem> ChecklistModel::ordered() const
{
    QList<ChecklistItem> out = items();
    auto place = [](const ChecklistItem& c) {
        const qsizetype at = ChecklistItem::order().indexOf(c.list);
        // A list name that order() does not know ranks 9, behind "dropped" at 4, so its cards come
        // last and are not lost.
        return at < 0 ? 9 : int(at);
    };
    std::stable_sort(out.begin(), out.end(), [&](const ChecklistItem& a, const ChecklistItem& b) {
        const int pa = place(a), pb = place(b);
        if (pa != pb) return pa < pb;
        // Within a list, cards with a started stamp come first, then the lower id: started #7
        // stands before unstarted #3.
        if (a.started.has_value() != b.started.has_value()) return a.started.has_value();
        return a.id < b.id;
    });
    return out;
}

// Searches the filtered cards, so a picked card that the filter hides counts as none although
// m_picked keeps its id.
std::optional<ChecklistItem> ChecklistModel::item() const
{
    if (!m_picked) return std::nullopt;
    for (const ChecklistItem& c : items())
        if (c.id == *m_picked) return c;
    return std::nullopt;
}

std::optional<QDateTime> ChecklistModel::date(const std::optional<QString>& stamp)
{
    if (!stamp) return std::nullopt;
    return HistoryDate::whole(*stamp);
}

QString ChecklistModel::mins(const std::optional<qint64>& minutes)
{
    if (!minutes) return QStringLiteral("?");
    const qint64 m = *minutes;
    if (m < 60) return QString::number(m) + QLatin1Char('m');
    QString out = QString::number(m / 60) + QLatin1Char('h');
    // The minutes are padded to two digits: 65 gives "1h05m", while 120 has no remainder and stays
    // "2h".
    if (m % 60 != 0) out += QString::asprintf("%02dm", int(m % 60));
    return out;
}

std::optional<qint64> ChecklistModel::took(const ChecklistItem& item)
{
    // A started stamp that does not read gives no start: accepted is not tried then.
    const auto start = item.started ? date(item.started) : date(item.accepted);
    const auto end = date(item.finished);
    if (!start || !end) return std::nullopt;
    // Part minutes are cut off: 119 seconds count as 1.
    return start->secsTo(*end) / 60;
}

void ChecklistModel::apply(const QByteArray& out)
{
    const ChecklistReply reply = ChecklistReply::read(out);
    // One field at a time, in the reply's order.
    assign(m_name, reply.name, Field::name);
    assign(m_workspace, reply.workspace, Field::workspace);
    assign(m_repoTag, reply.repoTag, Field::repoTag);
    assign(m_repos, reply.repos, Field::repos);
    // Only the first reply may set the filter, so later reads keep the user's choice. The flag is
    // set even if that reply names no repository of its own.
    if (!m_filterSet) {
        m_filterSet = true;
        if (!m_showAll && m_repoTag) setFilter(m_repoTag);
    }
    // A reply without items leaves the cards already held in place.
    if (reply.items) assign(m_everything, *reply.items, Field::everything);
}

// Goes through the queue even when nothing is held, so that a new answer cannot overtake one still
// waiting.
void ChecklistModel::deliver(std::function<void()> fn)
{
    m_waiting.append(std::move(fn));
    release();
}

void ChecklistModel::release()
{
    // Answers run in the order they came, each after the alerts of the one before.
    while (m_holds == 0 && !m_waiting.isEmpty()) {
        // Taken off the queue before it runs: the answer may open an alert, whose Hold calls
        // release() again when it ends, and an entry still queued would then run twice.
        const auto fn = m_waiting.takeFirst();
        fn();
    }
}

// The engine side of the board: "show", the verbs, and dragged cards.
namespace {

const QString dash = QStringLiteral("--");

}  // namespace

// The state of one actMany() call, shared by the callbacks of its successive runs until the last
// has ended.
struct ChecklistModel::Batch {
    QList<qint64> ids;  // still to send, ascending
    std::function<QStringList(const QString&)> words;
    QStringList flags;
    QStringList lines;  // one per refusal
};

QString ChecklistModel::refusedText()
{
    return QStringLiteral("The checklist refused that.");
}

QString ChecklistModel::timedOutText()
{
    return QStringLiteral("The checklist did not answer in time, so this may or may not have been done.");
}

// Starts one engine command and hands its Outcome to `done` when the queue lets it. If the model
// is gone by then, `done` is not called, which is why callers may capture `this`.
void ChecklistModel::run(const QStringList& args, bool json, std::function<void(const Outcome&)> done)
{
    QStringList all{QStringLiteral("checklist"), QStringLiteral("--by"), QStringLiteral("vuxel")};
    if (json) all << QStringLiteral("--json");
    all << args;
    // Counted down only when the answer's turn comes, so an answer that waits behind a Hold is
    // still pending.
    ++m_runsPending;
    QPointer<ChecklistModel> self(this);
    // Without an engine root the reader starts nothing (never a bin/vesk in the working folder).
    EngineRead::run(all, [self, done = std::move(done)](const EngineRead::Answer& a) {
        if (!self) return;
        Outcome o;
        // A timed-out run counts as started, because the verb may have taken effect; callers then
        // read the board again instead of treating it as unsent.
        o.started = a.ran || a.timedOut;
        o.out = a.out;
        if (a.timedOut) {
            o.timedOut = true;
            o.refusal = timedOutText();
        } else if (!a.ran) {
            o.failure = QStringLiteral("The engine could not be started (") + a.failure + QStringLiteral(").");
        } else if (a.exitCode != 0) {
            o.refusal = a.err.isEmpty() ? refusedText() : a.err;
        }
        self->deliver([self, done, o] {
            if (!self) return;
            --self->m_runsPending;
            done(o);
        });
    }, {.keepErr = true, .timeoutMs = m_limitMs, .json = json});
}

void ChecklistModel::load(const std::optional<QString>& repo, const std::optional<QString>& mission)
{
    // Both fields are replaced together: loading a repository clears an earlier mission, which
    // scope() would otherwise prefer.
    if (repo || mission) {
        m_repo = repo;
        m_mission = mission;
    }
    if (!m_repo && !m_mission) return;
    run(scope() << dash << QStringLiteral("show"), true, [this](const Outcome& o) {
        // A refused "show" still counts; a run that never answered does not.
        if (!o.started || o.timedOut) return;
        apply(o.out);
    });
}

void ChecklistModel::act(const QStringList& words, const QStringList& flags)
{
    send(words, flags, {});
}

void ChecklistModel::send(const QStringList& words, const QStringList& flags, std::function<void()> notStarted)
{
    run(scope() + flags + QStringList{dash} + words, false, [this, notStarted](const Outcome& o) {
        if (!o.started) {
            // Nothing was sent, so there is nothing new to read.
            if (notStarted) notStarted();
            alert(QStringLiteral("Not done"), o.failure);
            return;
        }
        if (o.refusal) alert(QStringLiteral("Not done"), *o.refusal);
        // Read again after a refusal as well, since a timed-out verb may have changed the board.
        load();
    });
}

void ChecklistModel::actMany(QList<qint64> ids, const std::function<QStringList(const QString& id)>& words,
                             const QStringList& flags)
{
    std::sort(ids.begin(), ids.end());
    auto batch = std::make_shared<Batch>();
    batch->ids = ids;
    batch->words = words;
    batch->flags = flags;
    next(batch);
}

// Sends the first id left and calls itself again from the answer, so two verbs of a batch never
// run at once. A refusal adds a line and the batch goes on; an engine that does not start ends it.
// With 3, 5 and 9, a failed start at 5 reports "2 not done": #5 with the reason and #9 as not
// sent.
void ChecklistModel::next(std::shared_ptr<Batch> batch)
{
    // Also reached at once for an empty list of ids, which then just clears the selection and
    // reads the board.
    if (batch->ids.isEmpty()) {
        if (!batch->lines.isEmpty())
            alert(QString::number(batch->lines.size()) + QStringLiteral(" not done"), batch->lines.join(QLatin1Char('\n')));
        setSelection({});
        load();
        return;
    }
    const qint64 id = batch->ids.takeFirst();
    const QString decimal = QString::number(id);
    run(scope() + batch->flags + QStringList{dash} + batch->words(decimal), false, [this, batch, decimal](const Outcome& o) {
        if (!o.started) {
            // Stop here: this id and the rest were not sent, and the selection stays for another try.
            batch->lines << QLatin1Char('#') + decimal + QStringLiteral(": ") + o.failure;
            for (qint64 rest : std::as_const(batch->ids)) batch->lines << QLatin1Char('#') + QString::number(rest) + QStringLiteral(": not sent");
            alert(QString::number(batch->lines.size()) + QStringLiteral(" not done"), batch->lines.join(QLatin1Char('\n')));
            return;
        }
        if (o.refusal) batch->lines << QLatin1Char('#') + decimal + QStringLiteral(": ") + o.refusal->trimmed();
        next(batch);
    });
}

void ChecklistModel::addIdea()
{
    const QString text = Text::trimBlanks(m_idea);
    if (text.isEmpty()) return;
    // Cleared before the answer comes, so the user can type the next idea meanwhile.
    setIdea(QString());
    QStringList flags;
    // The filter "" stands for cards without a repository, so it names none to pass on.
    if (m_filter && !m_filter->isEmpty()) flags << QStringLiteral("--for") << *m_filter;
    QPointer<ChecklistModel> self(this);
    send({QStringLiteral("add"), text}, flags, [self, text] {
        // The idea did not reach the board: give it back, unless a new one is being typed.
        if (self && self->m_idea.isEmpty()) self->setIdea(text);
    });
}

// Each payload is one card id as decimal text; what is no number, not among the shown cards or
// already in the target list is skipped without a message. The pair of source and target lists
// picks the verb: backlog to now is "accept", now to detours "move", done to now "reopen". The
// result is true whatever became of the payloads.
bool ChecklistModel::drop(const QStringList& payloads, const QString& target)
{
    static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+$"));
    for (const QString& payload : payloads) {
        if (!decimal.match(payload).hasMatch()) continue;
        bool ok = false;
        const qint64 id = payload.toLongLong(&ok, 10);
        // The pattern sets no limit on length, so a number too large for 64 bits passes it and is
        // dropped here.
        if (!ok) continue;
        // Fetched anew for every payload: a question or alert for the one before may have let a
        // waiting answer change the cards.
        const QList<ChecklistItem> shown = items();
        const auto card = std::find_if(shown.begin(), shown.end(), [id](const ChecklistItem& c) { return c.id == id; });
        if (card == shown.end() || card->list == target) continue;
        const QString from = card->list;
        const QString number = QString::number(id);
        const bool accepted = from == QLatin1String("now") || from == QLatin1String("detours");
        if (from == QLatin1String("backlog") && (target == QLatin1String("now") || target == QLatin1String("detours"))) {
            act({QStringLiteral("accept"), number}, {QStringLiteral("--to"), target});
        } else if (accepted && (target == QLatin1String("now") || target == QLatin1String("detours"))) {
            act({QStringLiteral("move"), number}, {QStringLiteral("--to"), target});
        } else if (accepted && target == QLatin1String("done")) {
            act({QStringLiteral("done"), number});
        } else if ((from == QLatin1String("done") || from == QLatin1String("dropped")) && target == QLatin1String("now")) {
            act({QStringLiteral("reopen"), number});
        } else if (target == QLatin1String("dropped")) {
            std::optional<QString> why;
            {
                Hold hold(*this);
                why = ChecklistActions::ask(QStringLiteral("Why drop it?"), QString(), QStringLiteral("Drop"));
            }
            if (why) act({QStringLiteral("drop"), number}, {QStringLiteral("--why"), *why});
        } else {
            const QString informative = target == QLatin1String("backlog")
                                            ? QStringLiteral("Accepted items stay accepted. Drop it instead, with a reason.")
                                            : QStringLiteral("Reopen it into Now first.");
            alert(QStringLiteral("Can't move #") + number + QStringLiteral(" there"), informative);
        }
    }
    return true;
}

void ChecklistModel::alert(const QString& message, const QString& informative)
{
    // Lives until show() has returned; its end then runs the answers that came in meanwhile.
    Hold hold(*this);
    Alerts::shared().show({message, informative, {QStringLiteral("OK")}});
}
