#pragma once
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

// Where the `claude` program is: looked up once, on first use, and kept for the
// owner's life, an answer of not found included. The lookup never blocks the
// main thread and ends within its time limit; running out of time is not found.
class ClaudeLookup : public QObject {
    Q_OBJECT
public:
    using Answer = std::function<void(const std::optional<QString>& path)>;

    // Where `claude` is looked for: files first, then the first shell of
    // `shells` that exists, asked through a login shell. The whole search ends
    // within `timeoutMs`.
    struct Search {
        QStringList candidates;
        QStringList shells;
        int timeoutMs = 15000;
        static Search standard();
    };

    explicit ClaudeLookup(Search search = Search::standard(), QObject* parent = nullptr);

    // Where `claude` is, once looked up; nothing before that and when not found.
    std::optional<QString> path() const { return m_path; }
    bool known() const { return m_state == State::known; }
    // Starts the one lookup of the owner's life; later calls do nothing.
    void lookUp();
    // Calls `then` on the main thread with the answer: at once when it is known,
    // else when the lookup (started if need be) ends.
    void withPath(Answer then);
    // Looks with `search` from now on. A lookup under way is dropped and starts
    // again with it; a known answer stays.
    void setSearch(const Search& search);

    // One search. `wanted` is asked after every wait; once it says no, the
    // search stops and answers nothing.
    static QCoro::Task<std::optional<QString>> find(Search search, std::function<bool()> wanted);
    // The same with a callback on the main thread, not called when `context` is gone by then.
    static void find(const Search& search, QObject* context, Answer done);

Q_SIGNALS:
    void answered();

private:
    enum class State { unknown, looking, known };

    QCoro::Task<> look(quint64 generation);
    void finish(const std::optional<QString>& answer);

    Search m_search;
    State m_state = State::unknown;
    std::optional<QString> m_path;
    QList<Answer> m_waiting;
    // Bumped when a lookup under way is dropped, so its answer is ignored.
    quint64 m_generation = 0;
};
