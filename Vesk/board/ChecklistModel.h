// board/: checklist boards: a board's cards through the engine's checklist verbs,
// its menus and texts as data, and the practice workflow.

#pragma once
#include "base/Assign.h"
#include "board/ChecklistItem.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

// One checklist board: a repository's, a workspace's or a mission's. The board
// lives in the engine; this holds its last "show" reply and what the views
// share (the filter, the picked card, the selection, the new idea), and it is
// the only sender of the engine's checklist verbs. Every change is one verb,
// then a fresh "show". Main thread only; `changed(field)` follows every real
// change of a published property.
class ChecklistModel : public QObject {
    Q_OBJECT
public:
    // The published properties, in their order.
    enum class Field { everything, name, picked, selection, workspace, repoTag, repos, filter, idea };
    Q_ENUM(Field)

    // While a Hold lives, engine answers wait instead of changing the board,
    // so an open alert or question never sees the board move under it.
    class Hold {
    public:
        explicit Hold(ChecklistModel& board);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        QPointer<ChecklistModel> m_board;
    };

    explicit ChecklistModel(QObject* parent = nullptr);
    ~ChecklistModel() override;

    // --- published ------------------------------------------------------------------
    const QList<ChecklistItem>& everything() const { return m_everything; }
    QString name() const { return m_name; }
    std::optional<qint64> picked() const { return m_picked; }
    void setPicked(const std::optional<qint64>& id) { assign(m_picked, id, Field::picked); }
    const QSet<qint64>& selection() const { return m_selection; }
    // `picked` becomes the one member of a one-card selection, else none.
    void setSelection(const QSet<qint64>& ids);
    std::optional<QString> workspace() const { return m_workspace; }
    std::optional<QString> repoTag() const { return m_repoTag; }
    const QStringList& repos() const { return m_repos; }
    // None: every card; a text: the cards of that repository ("" for the cards without one).
    std::optional<QString> filter() const { return m_filter; }
    void setFilter(const std::optional<QString>& tag);
    QString idea() const { return m_idea; }
    void setIdea(const QString& text) { assign(m_idea, text, Field::idea); }

    // --- plain ----------------------------------------------------------------------
    // Set before the first reply: that reply leaves the filter alone.
    bool showAll() const { return m_showAll; }
    void setShowAll(bool on) { m_showAll = on; }
    bool filterSet() const { return m_filterSet; }
    std::optional<QString> repo() const { return m_repo; }
    std::optional<QString> mission() const { return m_mission; }

    // --- derived, on every read -----------------------------------------------------
    // "--mission" and the mission, else "--repo" and the repository ("" without one).
    QStringList scope() const;
    // "mission:<id>", else "repo:<repo>": the key windows keep boards under.
    QString scopeKey() const;
    QList<ChecklistItem> items() const;
    int count(const QString& list) const;
    QList<ChecklistItem> ordered() const;
    std::optional<ChecklistItem> item() const;

    // --- the engine -----------------------------------------------------------------
    // Either value given sets both scope fields; then reads the board ("show")
    // unless it is unscoped. Without values: reads the current scope again.
    void load(const std::optional<QString>& repo = std::nullopt, const std::optional<QString>& mission = std::nullopt);
    // Sends one verb; a refusal shows "Not done" with the engine's words; then
    // the board is read again.
    void act(const QStringList& words, const QStringList& flags = {});
    // One verb per id, ascending, each run after the previous one has ended;
    // one summary of the refusals, then an empty selection and a fresh read.
    void actMany(QList<qint64> ids, const std::function<QStringList(const QString& id)>& words,
                 const QStringList& flags = {});
    // Sends the trimmed idea to the Backlog ("--for" the filter's repository).
    void addIdea();
    // A card dragged onto a list: the verb that move calls for, or a refusal.
    bool drop(const QStringList& payloads, const QString& target);

    // An internet date-time to the second, "Z" or a numeric offset; nothing else reads.
    static std::optional<QDateTime> date(const std::optional<QString>& stamp);
    // Minutes as shown: "?", "45m", "1h", "1h05m".
    static QString mins(const std::optional<qint64>& minutes);
    // Whole minutes from the start (started, else accepted) to finished.
    static std::optional<qint64> took(const ChecklistItem& item);

    // Engine runs whose answers have not been taken yet (tests wait for none).
    int runsPending() const { return m_runsPending; }
    // Answers that came while the board was held and wait for its release.
    int answersWaiting() const { return int(m_waiting.size()); }
    // How long one engine run may take before it counts as refused.
    void setTimeLimit(int ms) { m_limitMs = ms; }

    // The texts of the refusals the model shows.
    static QString refusedText();
    static QString timedOutText();

Q_SIGNALS:
    void changed(ChecklistModel::Field field);

private:
    struct Outcome {
        bool started = false;
        QByteArray out;
        std::optional<QString> refusal;  // none: exit status zero
        bool timedOut = false;
        QString failure;                 // why the engine did not start
    };
    struct Batch;

    template <typename T>
    void assign(T& member, const T& value, Field field)
    {
        assignAndAnnounce(member, value, [&] { Q_EMIT changed(field); });
    }

    void run(const QStringList& args, bool json, std::function<void(const Outcome&)> done);
    void apply(const QByteArray& out);
    void send(const QStringList& words, const QStringList& flags, std::function<void()> notStarted);
    void next(std::shared_ptr<Batch> batch);
    void alert(const QString& message, const QString& informative);
    // Runs the engine's answer now, or after every Hold has gone.
    void deliver(std::function<void()> fn);
    void release();

    QList<ChecklistItem> m_everything;
    QString m_name;
    std::optional<qint64> m_picked;
    QSet<qint64> m_selection;
    std::optional<QString> m_workspace;
    std::optional<QString> m_repoTag;
    QStringList m_repos;
    std::optional<QString> m_filter;
    bool m_showAll = false;
    bool m_filterSet = false;
    QString m_idea;
    std::optional<QString> m_repo;
    std::optional<QString> m_mission;

    int m_runsPending = 0;
    int m_limitMs = 5 * 60 * 1000;
    int m_holds = 0;
    QList<std::function<void()>> m_waiting;
};
