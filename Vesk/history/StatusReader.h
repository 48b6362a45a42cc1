#pragma once
#include "history/StatusRow.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// Tails one Claude Code session transcript (JSON Lines, appended to while the
// session works): each update() reads only the bytes added since the last one and
// keeps what they say: the tasks, the todo list, the tool steps of the current
// turn, the latest request and the time of the latest line.
//
// Not for two threads at once: the owner runs the first update() on a worker and
// everything after it on the main thread, once that first read has finished.
class StatusReader {
public:
    explicit StatusReader(QString path);

    // Reads what was appended and takes every complete line. True when the bytes
    // read held a newline (the state may have changed); false when nothing new
    // came, only part of a line, or the file cannot be read. A file that became
    // shorter starts the reading over from its first byte.
    bool update();

    // The todo list when there is one, else the tasks in order of creation.
    QList<StatusRow> taskRows() const;

    // A one-line title for one tool call.
    static QString describe(const QString& name, const QJsonObject& input);
    // An internet date-time with fractional seconds and a zone
    // ("2025-03-01T10:00:05.123Z"); nothing for any other text.
    static std::optional<QDateTime> parseStamp(QStringView text);

    const QString& path() const { return m_path; }
    quint64 offset() const { return m_offset; }
    const QHash<QString, StatusRow>& tasks() const { return m_tasks; }
    const QStringList& taskOrder() const { return m_taskOrder; }
    const QList<StatusRow>& todos() const { return m_todos; }
    const QList<StatusRow>& steps() const { return m_steps; }
    const QString& ask() const { return m_ask; }
    const std::optional<QDateTime>& lastAt() const { return m_lastAt; }

private:
    void take(QByteArrayView line);
    void takeAssistant(const QJsonObject& line, const std::optional<QDateTime>& at);
    void takeUser(const QJsonObject& line, const std::optional<QDateTime>& at);
    bool takeBytes(const QByteArray& bytes);  // true when they held a newline
    void takeLines(QByteArrayView bytes);
    void updateTask(const QJsonObject& input, const std::optional<QDateTime>& at);
    void writeTodos(const QJsonObject& input, const std::optional<QDateTime>& at);
    void startOver();

    QString m_path;
    quint64 m_offset = 0;
    QByteArray m_carry;                 // the start of a line not complete yet
    QHash<QString, StatusRow> m_tasks;  // by task id
    QStringList m_taskOrder;
    QHash<QString, QString> m_creating;  // tool-call id → subject, until its result comes
    QList<StatusRow> m_todos;
    QList<StatusRow> m_steps;
    QString m_ask;
    std::optional<QDateTime> m_lastAt;
};
