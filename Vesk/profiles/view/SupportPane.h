#pragma once
#include "profiles/SupportLinks.h"

#include <QList>
#include <QWidget>

class QAbstractButton;
class QLabel;

// The support pane of the settings window: who makes the app, one row per link
// to the maker's pages ("Feedback" goes to the feedback page with the versions
// attached), and the version.
class SupportPane : public QWidget {
    Q_OBJECT
public:
    // "<short version> (<build>)", "?" standing in for a missing part.
    static QString version() { return SupportLinks::version(); }

    // The settings window passes SupportLinks::links().
    explicit SupportPane(const QList<SupportLinks::Link>& links, QWidget* parent = nullptr);

    const QList<SupportLinks::Link>& links() const { return m_links; }
    QList<QAbstractButton*> rows() const { return m_rows; }
    QLabel* versionLabel() const { return m_version; }

private:
    QList<SupportLinks::Link> m_links;
    QList<QAbstractButton*> m_rows;
    QLabel* m_version;
};
