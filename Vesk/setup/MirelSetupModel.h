#pragma once
#include "base/Assign.h"
#include "agents/Mission.h"

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <optional>

class AgentStore;
class GoalDrafting;

// The persona setup wizard without its widgets: the name and look, the bot
// token caught from the clipboard or typed, the first goal drafted by the
// engine and started. Making one writes no setting.
class MirelSetupModel : public QObject {
    Q_OBJECT
public:
    // What the wizard needs of the Telegram bridge.
    struct Bridge {
        // Checks a token; `done` gets the bot's user name, none when refused.
        std::function<void(const QString& token, std::function<void(const std::optional<QString>& bot)> done)> setUp;
        std::function<void(const QString& text)> share;
        // Calls `changed`, for as long as `context` lives, whenever the bridge's state
        // changes (its owner wrote first, it was disconnected).
        std::function<void(QObject* context, std::function<void()> changed)> watch = {};
        static Bridge live();
    };

    static constexpr int pollMs = 500;
    static bool isToken(const QString& text);
    static QString badTokenText();
    static QString refusedText();
    static QString undraftableText();
    static QString needsDetailText();
    static QString saveFailedText();
    // The reply of the engine's drafting as the first goal's mission; a text
    // for the goal line when it makes none.
    struct Drafted {
        std::optional<Mission> mission;
        QString problem;
    };
    static Drafted draftOf(const std::optional<QJsonObject>& reply, const QString& goal);
    // "once, now", or the schedule's label in lower case.
    static QString whenOf(const Mission& mission);

    explicit MirelSetupModel(AgentStore& store, Bridge bridge = Bridge::live(), QObject* parent = nullptr);
    ~MirelSetupModel() override;

    QString name() const { return m_name; }
    void setName(const QString& name);
    int look() const { return m_look; }
    void setLook(int look);
    QString token() const { return m_token; }
    void setToken(const QString& token);
    std::optional<QString> bot() const { return m_bot; }
    void setBot(const std::optional<QString>& bot);
    std::optional<QString> problem() const { return m_problem; }
    bool checking() const { return m_checking; }
    QString goal() const { return m_goal; }
    void setGoal(const QString& goal);
    bool drafting() const { return m_drafting; }
    std::optional<Mission> draft() const { return m_draft; }
    void clearDraft();
    std::optional<QString> goalProblem() const { return m_goalProblem; }
    std::optional<QString> started() const { return m_started; }

    // The clipboard watch runs while the wizard is on screen.
    void watchClipboard();
    void stopWatching();
    bool watching() const { return m_timer.isActive(); }
    // While the user is away (the caret at rest) the watch waits, so a wizard left
    // open does not wake the program twice a second; back, it looks at once, and a
    // token copied meanwhile in another program is taken then.
    void setResting(bool resting);
    // One look at the clipboard; the watch's timer calls this every half second.
    void tick();

    void use();
    void makeDraft();
    void startGoal();

Q_SIGNALS:
    void changed();

private:
    template <typename T>
    void assign(T& member, const T& value)
    {
        assignAndAnnounce(member, value, [this] { Q_EMIT changed(); });
    }

    AgentStore& m_store;
    Bridge m_bridge;
    GoalDrafting* m_drafter;
    QString m_name;
    int m_look = 0;
    QString m_token;
    std::optional<QString> m_bot;
    std::optional<QString> m_problem;
    bool m_checking = false;
    QString m_goal;
    bool m_drafting = false;
    std::optional<Mission> m_draft;
    std::optional<QString> m_goalProblem;
    std::optional<QString> m_started;
    qint64 m_lastChange = 0;
    bool m_wanted = false;
    bool m_resting = false;
    QTimer m_timer;
    // A check's answer after the model is gone finds nobody.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
