#pragma once
#include "platform/SpeechRecognizer.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <atomic>
#include <memory>

// Stands in for the speech recogniser for the life of the object. Permission
// answers wait until the test gives them; every task is remembered with its
// request, and the test reports its results.
class FakeSpeechRecognizer final : public SpeechRecognizer {
public:
    FakeSpeechRecognizer() { setForTesting(this); }
    ~FakeSpeechRecognizer() override { setForTesting(nullptr); }

    bool allowed = true;
    bool available = true;
    QString reason;  // why it is not available, when it is not
    bool onDevice = true;
    QString micError;                    // set: the microphone does not start
    std::optional<double> fileSeconds;  // what duration() answers

    struct Task {
        QString file;  // empty for the microphone
        Request request;
        std::atomic<bool> ended{false};  // endAudio() was called
        bool alive = true;   // not yet cancelled
        bool fed = false;    // a recognition the caller feeds (a call)
        std::atomic<qint64> frames{0};  // mono frames fed so far
        double backlog = 0;  // seconds of audio the recogniser has yet to decode
        QPointer<QObject> context;
        Results results;
    };
    QList<std::shared_ptr<Task>> tasks;
    int permissionAsks = 0;

    // Answers every permission question asked so far.
    void answerPermissions(bool granted)
    {
        const auto waiting = std::move(m_permissions);
        m_permissions.clear();
        for (const auto& [context, answer] : waiting)
            if (context) answer(granted);
    }
    // Reports a result of the newest task, as the recogniser would on the main thread.
    void report(const std::optional<QString>& text, bool isFinal) { report(tasks.last(), text, isFinal); }
    static void report(const std::shared_ptr<Task>& task, const std::optional<QString>& text, bool isFinal)
    {
        if (task->alive && task->context) task->results(text, isFinal);
    }

    bool authorized() override { return allowed; }
    void askPermissions(QObject* context, std::function<void(bool)> granted) override
    {
        ++permissionAsks;
        m_permissions.append({QPointer<QObject>(context), std::move(granted)});
    }
    bool isAvailable() override { return available; }
    QString unavailableReason() override { return available ? QString() : reason; }
    bool supportsOnDeviceRecognition() override { return onDevice; }
    std::unique_ptr<SpeechRecognizerTask> listen(const Request& request, QObject* context, Results results,
                                                 QString* error) override
    {
        if (!micError.isEmpty()) {
            if (error) *error = micError;
            return nullptr;
        }
        return start({}, request, context, std::move(results));
    }
    std::shared_ptr<SpeechRecognizerFeed> recognize(const Request& request, QObject* context, Results results) override
    {
        auto task = std::make_shared<Task>();
        task->fed = true;
        task->request = request;
        task->context = context;
        task->results = std::move(results);
        tasks.append(task);
        return std::make_shared<Feed>(task);
    }
    std::unique_ptr<SpeechRecognizerTask> recognizeFile(const QString& path, const Request& request, QObject* context,
                                                        Results results) override
    {
        return start(path, request, context, std::move(results));
    }
    std::optional<double> duration(const QString&) override { return fileSeconds; }

private:
    class Handle final : public SpeechRecognizerTask {
    public:
        explicit Handle(std::shared_ptr<Task> task) : m_task(std::move(task)) {}
        ~Handle() override { m_task->alive = false; }
        void endAudio() override { m_task->ended = true; }

    private:
        std::shared_ptr<Task> m_task;
    };

    class Feed final : public SpeechRecognizerFeed {
    public:
        explicit Feed(std::shared_ptr<Task> task) : m_task(std::move(task)) {}
        ~Feed() override { m_task->alive = false; }
        void endAudio() override { m_task->ended = true; }
        void append(const float*, int frames, int) override
        {
            if (!m_task->ended) m_task->frames += frames;
        }
        double backlog() const override { return m_task->backlog; }

    private:
        std::shared_ptr<Task> m_task;
    };

    std::unique_ptr<SpeechRecognizerTask> start(const QString& file, const Request& request, QObject* context,
                                                Results results)
    {
        auto task = std::make_shared<Task>();
        task->file = file;
        task->request = request;
        task->context = context;
        task->results = std::move(results);
        tasks.append(task);
        return std::make_unique<Handle>(task);
    }

    QList<std::pair<QPointer<QObject>, std::function<void(bool)>>> m_permissions;
};
