#pragma once
#include "hub/MissionPage.h"

#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;
class QToolButton;

// A plain card for one report until the report view takes its place: the first
// line, kind and status, the text when open, rating and reply. It is handed the
// values the report view is handed.
class RunCard : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> flip;                 // the open control
        std::function<void(const QString&)> rate;   // "useful" or "not"
        std::function<void(const QString&)> reply;  // empty text from the Reply button
    };
    RunCard(Actions actions, QWidget* parent = nullptr);

    void show(const MissionPage::Entry& entry, const QString& mission, const QMap<QString, QString>& ccSources);
    const MissionPage::Entry& entry() const { return m_entry; }
    QString mission() const { return m_mission; }
    QMap<QString, QString> ccSources() const { return m_ccSources; }
    QToolButton* openButton() const { return m_open; }
    QPushButton* replyButton() const { return m_reply; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Actions m_actions;
    MissionPage::Entry m_entry;
    QString m_mission;
    QMap<QString, QString> m_ccSources;
    bool m_drawn = false;
    QToolButton* m_open;
    QLabel* m_first;
    QLabel* m_meta;
    QLabel* m_body;
    QPushButton* m_useful;
    QPushButton* m_not;
    QPushButton* m_reply;
};
