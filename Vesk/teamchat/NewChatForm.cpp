#include "teamchat/NewChatForm.h"

void NewChatForm::reset(const QStringList& picks)
{
    const bool same = m_picks == picks && m_pickSearch.isEmpty() && m_groupTopic.isEmpty() && !m_groupError
                      && !m_creating && m_newMessage.isEmpty() && !m_chipPicked;
    if (same) return;
    m_picks = picks;
    m_pickSearch.clear();
    m_groupTopic.clear();
    m_groupError.reset();
    m_creating = false;
    m_newMessage.clear();
    m_chipPicked.reset();
    Q_EMIT changed();  // once, so the panes redraw once
}
