#pragma once
// What a MarkdownView is made of: the document filled from Markdown blocks, and the
// surface that shows it with panels behind tables and code.
#include "app/Markdown.h"
#include "app/Mentions.h"
#include "app/StyledText.h"

#include <QFont>
#include <QList>
#include <QTextBrowser>

class QPainter;
class QPalette;
class QTextCursor;
class QTextDocument;
class QTextFrame;

struct MarkdownPanel {
    QTextFrame* frame = nullptr;
    qreal radius = 0;
};

// The document's surface: a read-only browser that also paints the panels behind
// tables and code blocks, and lets wheel events through to whatever scrolls it.
class MarkdownSurface : public QTextBrowser {
public:
    QList<MarkdownPanel> panels;

    explicit MarkdownSurface(QWidget* parent) : QTextBrowser(parent) {}

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void paintPanel(QPainter& p, const MarkdownPanel& panel);
};

namespace MarkdownDocument {

// What the document is built from besides the blocks.
struct Look {
    QFont font;
    StyledText trailer;
    Mentions::Names mentions;
};

struct Filled {
    QList<MarkdownPanel> panels;
    int trailerAt = -1;  // where the trailer starts; -1 when the text does not end in text
};

// Fills an empty document with the blocks, without a widget, so a worker thread can
// do it. Answers the panels to paint and where the trailer went.
Filled fill(QTextDocument* doc, const QList<Markdown::Block>& blocks, const Look& look);
// Inserts styled runs; runs coloured from the palette remember their role.
void insertRuns(QTextCursor& cursor, const StyledText& runs);
// Gives every run coloured from the palette the colour of its role in `palette`.
void recolour(QTextDocument* doc, const QPalette& palette);
// Sizes the columns of the document's tables for a layout `width` wide, before it is
// laid out at that width: a table that must wrap breaks its cells between words.
void fitTables(QTextDocument* doc, int width);

}  // namespace MarkdownDocument
