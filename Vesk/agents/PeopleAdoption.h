#pragma once
#include "agents/Agent.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

class People;

// Gives every mission lead and member without a person a new person (older
// missions), at once or one mission per turn of the main loop. Belongs to its
// `People`, which announces `adopted` when an adoption in steps is done.
class PeopleAdoption : public QObject {
    Q_OBJECT
public:
    explicit PeopleAdoption(People& people);

    // Answers the lines it logged.
    QStringList adopt();
    // A call while one is going on does nothing.
    void adoptInSteps();

private:
    void adoptMission(const Agent& agent, QSet<QString>& taken, QStringList& lines);
    void adoptNext();

    People& m_people;
    bool m_adopting = false;
    QStringList m_adoptQueue;     // the missions an adoption in steps has still to do
    QSet<QString> m_adoptTaken;   // lower-cased names given out so far, by it included
};
