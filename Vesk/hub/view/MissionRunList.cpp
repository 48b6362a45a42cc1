/*
 * Lays out a mission's runs as report cards and in-flight cards in one column. show() takes a
 * snapshot of the page and its entries, and place() then matches the first m_built of them to the
 * widgets kept by id, reusing, replacing or dropping each. Scrolling calls buildMore(), which
 * raises m_built and places again. Answers, ratings and open states go back to the store or the
 * hub's state, and tick() redraws the in-flight cards between refreshes.
 */
#include "hub/view/MissionRunList.h"

#include "agents/AgentStore.h"
#include "hub/HubState.h"
#include "hub/InFlight.h"
#include "hub/view/InFlightCard.h"
#include "reports/ReportUI.h"
#include "reports/view/ReportView.h"
#include "ui/PaletteFollow.h"
#include "ui/SecondaryLabel.h"
#include "ui/ThinkingDotsClock.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

MissionRunList::MissionRunList(AgentStore& store, HubState& state, QScrollArea* scroll, QWidget* parent)
    : QWidget(parent), m_store(store), m_state(state), m_scroll(scroll)
{
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(14, 14, 14, 14);
    v->setSpacing(10);
    m_empty = new QWidget;
    m_empty->setObjectName(QStringLiteral("empty"));
    auto* e = new QVBoxLayout(m_empty);
    e->setContentsMargins(0, 60, 0, 0);
    e->setSpacing(8);
    auto* symbol = new QLabel;
    PaletteFollow::icon(symbol, QStringLiteral("arrow.clockwise.circle"), 34);
    symbol->setAlignment(Qt::AlignCenter);
    m_emptyText = new SecondaryLabel;
    m_emptyText->setAlignment(Qt::AlignCenter);
    e->addWidget(symbol);
    e->addWidget(m_emptyText);
    v->addWidget(m_empty);
    m_column = new QVBoxLayout;
    m_column->setSpacing(10);
    v->addLayout(m_column);
    v->addStretch();

    if (m_scroll) {
        // The range is followed as well as the position: adding entries lengthens the content, and
        // the new end may still be within reach without any scrolling.
        connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &MissionRunList::buildMore);
        connect(m_scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, &MissionRunList::buildMore);
    }
}

void MissionRunList::show(const MissionPage& page)
{
    // emplace() builds the page anew from the copy, so MissionPage need not be assignable.
    m_page.emplace(page);
    m_entries = page.entries(m_state);
    m_mission = page.agent().title();
    m_emptyText->setText(page.emptyText());
    m_empty->setVisible(page.pulls().isEmpty());
    // A refresh keeps as many entries as were already made, but at least one batch and no more
    // than exist. With 50 entries the first show makes 20; after scrolling to 40 a refresh keeps
    // 40; if only 25 are left it makes 25.
    m_built = qMin(int(m_entries.size()), qMax(m_built, batch));
    place();
}

void MissionRunList::buildMore()
{
    if (m_built >= m_entries.size() || !m_scroll) return;
    const QScrollBar* bar = m_scroll->verticalScrollBar();
    // Within a screen of the end of what is made: make the next entries.
    if (bar->maximum() - bar->value() > m_scroll->viewport()->height()) return;
    // With a maximum of 3000 and a viewport 600 high, this is reached from position 2400 on. If
    // all that is made fits the view, the maximum is 0 and the test above passes too.
    m_built = qMin(int(m_entries.size()), m_built + batch);
    place();
}

// Brings the column in line with the first m_built entries. Emptying the layout deletes only its
// items, not the widgets, which stay alive in m_widgets until they are taken over or dropped at
// the end.
void MissionRunList::place()
{
    while (QLayoutItem* item = m_column->takeAt(0)) delete item;
    QHash<QString, QWidget*> kept;
    bool flying = false;
    for (int i = 0; i < m_built; ++i) {
        const MissionPage::Entry& e = m_entries.at(i);
        QWidget* w = m_widgets.take(e.id);
        const bool card = e.kind == MissionPage::Entry::Kind::card;
        // The same id can change kind, for example when a batch in flight becomes a report, and
        // then its old widget is of the wrong class.
        if (w && (qobject_cast<ReportView*>(w) != nullptr) != card) {
            w->deleteLater();
            w = nullptr;
        }
        if (card) {
            auto* c = qobject_cast<ReportView*>(w);
            // What the card was made with can't be changed in place: a renamed mission makes it anew.
            if (c && (c->options().mission != m_mission || c->options().author != e.author)) {
                c->deleteLater();
                c = nullptr;
            }
            if (!c) {
                // The callbacks below keep the id and not the entry, because each show() replaces
                // m_entries. They look up the current entry when called and do nothing if it is
                // gone.
                const QString id = e.id;
                const MissionPage& page = *m_page;
                ReportView::Options options;
                options.members = e.members;
                options.author = e.author;
                // The page is copied into the function, so the colours still resolve after m_page
                // has been replaced.
                if (e.teamColors) options.memberColor = [page](const QString& name) { return page.memberColor(name); };
                options.mission = m_mission;
                options.reply = [this, id](const QString& text) {
                    for (const MissionPage::Entry& x : m_entries)
                        if (x.id == id && m_page) ReportUI::replyTo(m_store, m_page->agent(), x.run, text,
                                                          [this](const std::optional<QString>& draft) { m_state.showMissionChat(draft); });
                };
                auto rate = [this, id](const QString& rating) {
                    for (const MissionPage::Entry& x : m_entries)
                        if (x.id == id) m_store.operations().rate(x.run, rating);
                };
                c = new ReportView(e.run, e.open, rate, options);
                connect(c, &ReportView::openChanged, this, [this, id](bool open) {
                    // The open state lives in the hub's state; flip it only when the card moved away from it.
                    for (const MissionPage::Entry& x : m_entries)
                        if (x.id == id && x.open != open) MissionPage::flipOpen(m_state, id);
                });
            } else {
                c->setRun(e.run, e.members);
                // If this raises openChanged, the card and the entry already agree, so the handler
                // flips nothing.
                c->setOpen(e.open);
            }
            w = c;
        } else {
            auto* f = qobject_cast<InFlightCard*>(w);
            if (!f) f = new InFlightCard;
            const MissionPage& page = *m_page;
            f->show(InFlight{e.group.pulls, e.group.report, page.team(),
                             [page](const QString& name) { return page.memberColor(name); }});
            w = f;
            flying = true;
        }
        w->setObjectName(e.id);
        m_column->addWidget(w);
        // A list not yet shown shows its cards with it, at their size; one shown shows
        // a new card now, given the column's width first, so that its layout is worked
        // out once, at the width it will have.
        if (isVisible() && w->isHidden()) {
            if (m_column->geometry().isValid()) w->resize(m_column->geometry().width(), w->height());
            w->setVisible(true);
        }
        kept.insert(e.id, w);
    }
    // Whatever no entry took over belongs to runs that have left the list.
    for (QWidget* gone : std::as_const(m_widgets)) gone->deleteLater();
    m_widgets = kept;
    ThinkingDotsClock& clock = ThinkingDotsClock::shared();
    // place() runs on every refresh, so the clock is followed only once and let go as soon as no
    // in-flight entry is among those made.
    if (flying && !clock.follows(this)) clock.follow(this, [this] { tick(); }, ThinkingDotsClock::kStepsPerSecond);
    if (!flying) clock.unfollow(this);
}

bool MissionRunList::ticking() const
{
    return ThinkingDotsClock::shared().follows(this);
}

void MissionRunList::tick()
{
    if (!m_page) return;
    for (int i = 0; i < m_built; ++i) {
        const MissionPage::Entry& e = m_entries.at(i);
        if (e.kind != MissionPage::Entry::Kind::inFlight) continue;
        if (auto* f = qobject_cast<InFlightCard*>(m_widgets.value(e.id))) {
            const MissionPage& page = *m_page;
            // The entries are the ones from the last show(); giving them to the card again makes
            // it redraw what depends on the time.
            f->show(InFlight{e.group.pulls, e.group.report, page.team(),
                             [page](const QString& name) { return page.memberColor(name); }});
        }
    }
}
