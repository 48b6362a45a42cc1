#pragma once
#include "teamchat/list/ChatRowFace.h"

#include <QWidget>

class QPalette;

// A chat drawn on its own by one of the list's painters: the row keeps its
// summary and face, repaints only on a real change, and shows the painter's tooltip.
class ChatRowWidget : public QWidget {
public:
    using Painter = void (*)(QPainter* p, const QRectF& rect, const TeamChatSummary& row, bool selected,
                             const QPalette& palette);

    void set(const TeamChatSummary& row, bool selected);
    const ChatRowFace& face() const { return m_face; }
    QSize sizeHint() const override { return m_hint; }

protected:
    ChatRowWidget(const TeamChatSummary& row, bool selected, Painter painter, QString ChatRowFace::*tip, QSize hint,
                  QWidget* parent);
    void paintEvent(QPaintEvent* event) override;

private:
    TeamChatSummary m_row;
    ChatRowFace m_face;
    bool m_selected;
    Painter m_painter;
    QString ChatRowFace::*m_tip;
    QSize m_hint;
};
