/*
 * Keeps a row of reaction chips in step with a list of emoji. A new list replaces all chips, while
 * a click on a chip only calls the host's toggle; the row changes when the host calls setList()
 * again.
 */
#include "teamchat/view/InlineReactions.h"

#include "teamchat/view/ReactionChip.h"

#include <QHBoxLayout>

InlineReactions::InlineReactions(bool onBlue, Toggle toggle, QWidget* parent)
    : QWidget(parent), m_onBlue(onBlue), m_toggle(std::move(toggle)), m_row(new QHBoxLayout(this))
{
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(4);
    m_row->addStretch();
    setVisible(false);
}

void InlineReactions::setList(const QStringList& list)
{
    if (list == m_list) return;
    m_list = list;
    // Removed chips go later: the click that changed the list may still be on its way out of one.
    while (m_row->count() > 1) {
        // The trailing stretch is never taken, hence the stop at one item. Deleting a layout item
        // leaves its widget alive, so the chip needs its own removal.
        QLayoutItem* item = m_row->takeAt(0);
        QWidget* old = item->widget();
        delete item;
        old->hide();
        old->deleteLater();
    }
    for (qsizetype i = 0; i < m_list.size(); ++i) {
        const QString emoji = m_list[i];
        m_row->insertWidget(int(i), new ReactionChip(emoji, m_onBlue, [this, emoji] {
            if (m_toggle) m_toggle(emoji);
        }, this));
    }
    setVisible(!m_list.isEmpty());
}
