#pragma once
#include "agents/Shelved.h"

#include <QList>
#include <QWidget>
#include <optional>

class AgentStore;
class QVBoxLayout;

// Recently deleted missions: each can be put back among the missions or sent
// on to the system Trash. The trash folder is the page's only state; it is
// listed again whenever the store says the folders changed.
class ShelfPane : public QWidget {
    Q_OBJECT
public:
    explicit ShelfPane(AgentStore& store, QWidget* parent = nullptr);

    static QString footer();

private:
    void rebuild();

    AgentStore& m_store;
    QVBoxLayout* m_rows = nullptr;
    std::optional<QList<Shelved>> m_shown;
};
