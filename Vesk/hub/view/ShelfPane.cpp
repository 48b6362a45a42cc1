/*
 * Lists the deleted items found in the trash folder, each with a button to restore it and one to
 * delete it. The constructor builds the fixed frame of heading, rows and footer, and rebuild()
 * refills only the rows. The buttons act on the store and leave the rows alone; the store's
 * signals bring rebuild() back, which reads the folder again and redraws if the list differs.
 */
#include "hub/view/ShelfPane.h"

#include "agents/AgentStore.h"
#include "agents/RecentlyDeleted.h"
#include "app/Palette.h"
#include "app/RelativeDate.h"
#include "base/Time.h"
#include "ui/IconTile.h"
#include "ui/SecondaryLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// A kind other than watch or task gets the orbit colour, so an unknown kind still has a tile.
QColor shelfColor(const QString& kind)
{
    if (kind == QLatin1String("watch")) return Palette::watch();
    if (kind == QLatin1String("task")) return Palette::task();
    return Palette::orbit();
}

QPushButton* smallButton(const QString& text, const QString& name)
{
    auto* b = new QPushButton(text);
    b->setObjectName(name);
    // In a dialog, Enter can press an auto-default button; turning this off keeps the key from
    // restoring or deleting a row that way.
    b->setAutoDefault(false);
    QFont f = b->font();
    f.setPixelSize(11);
    b->setFont(f);
    return b;
}

}  // namespace

QString ShelfPane::footer()
{
    return QStringLiteral("Delete Now moves it to the Trash, where it can still be put back until you empty it.");
}

ShelfPane::ShelfPane(AgentStore& store, QWidget* parent) : QWidget(parent), m_store(store)
{
    setObjectName(QStringLiteral("shelfPane"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);  // its controls take the keyboard, not a filler around them
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    auto* page = new QWidget;
    page->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(10);
    auto* heading = new QLabel(QStringLiteral("Recently deleted"));
    heading->setObjectName(QStringLiteral("heading"));
    QFont hf = heading->font();
    hf.setPixelSize(20);
    hf.setBold(true);
    heading->setFont(hf);
    column->addWidget(heading);
    // A layout of its own lets rebuild() empty it completely without touching the heading and
    // footer around it.
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(2);
    column->addLayout(m_rows);
    auto* foot = new SecondaryLabel(footer());
    foot->setObjectName(QStringLiteral("footer"));
    column->addWidget(foot);
    column->addStretch();
    scroll->setWidget(page);
    outer->addWidget(scroll);

    // A restore shows through the refresh; a delete says so directly.
    connect(&store, &AgentStore::shelvedChanged, this, &ShelfPane::rebuild);
    // If several of these signals follow one change, the comparison in rebuild() turns the repeats
    // into a folder listing without a redraw.
    connect(&store, &AgentStore::agentsChanged, this, &ShelfPane::rebuild);
    connect(&store, &AgentStore::allMissionsChanged, this, &ShelfPane::rebuild);
    rebuild();
}

void ShelfPane::rebuild()
{
    // A store change that leaves the Trash as it was keeps the rows (and their focus).
    const QList<Shelved> shelved = RecentlyDeleted::shelved(m_store.recentlyDeleted().trashDir());
    // m_shown starts as nullopt, which differs even from an empty list, so the first call gets
    // past this and "Nothing deleted." can appear.
    if (m_shown == shelved) return;
    m_shown = shelved;
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        // takeAt() hands over the item, and deleting that doesn't delete its widget, so both are
        // dealt with here. If the store signals during a click, the clicked button is still in use
        // further up the stack, so deleteLater() puts off its row's end to the event loop.
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    if (shelved.isEmpty()) {
        auto* none = new SecondaryLabel(QStringLiteral("Nothing deleted."));
        none->setObjectName(QStringLiteral("empty"));
        m_rows->addWidget(none);
        return;
    }
    // One moment for the whole list keeps the relative dates consistent with each other.
    const QDateTime now = Time::now();
    for (const Shelved& s : shelved) {
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("shelved:") + s.name);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 2, 0, 2);
        h->setSpacing(10);
        h->addWidget(new IconTile(s.icon, shelfColor(s.kind), 26));
        auto* text = new QVBoxLayout;
        text->setSpacing(2);
        auto* title = new QLabel(s.title);
        title->setObjectName(QStringLiteral("title"));
        text->addWidget(title);
        if (s.date) {
            auto* when = new SecondaryLabel(RelativeDate::text(*s.date, now));
            when->setObjectName(QStringLiteral("date"));
            text->addWidget(when);
        }
        h->addLayout(text);
        h->addStretch();
        // A click comes after this loop's reference is gone, so the lambdas hold their own copy of
        // the name.
        const QString name = s.name;
        auto* restore = smallButton(QStringLiteral("Restore"), QStringLiteral("restore"));
        connect(restore, &QPushButton::clicked, this, [this, name] { m_store.recentlyDeleted().restore(name, m_store.recentlyDeleted().trashDir()); });
        h->addWidget(restore);
        auto* remove = smallButton(QStringLiteral("Delete Now"), QStringLiteral("deleteNow"));
        remove->setStyleSheet(QStringLiteral("QPushButton { color: %1; }")
                                  .arg(Palette::system(Palette::System::red, Palette::tone()).name()));
        connect(remove, &QPushButton::clicked, this, [this, name] { m_store.recentlyDeleted().deleteNow(name); });
        h->addWidget(remove);
        m_rows->addWidget(row);
    }
}
