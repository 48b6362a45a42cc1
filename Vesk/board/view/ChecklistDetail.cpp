/*
 * Shows either text about the board or the picked card, and refreshes it on each change the model
 * reports. sync is the one path: it takes a new content snapshot, shows one of the two boxes and,
 * for a card, has the fill methods write facts, wordings and notes. Those methods share a scheme:
 * their label lists only grow, and surplus labels are hidden, not deleted. The actions menu is
 * left out of sync; it is filled as it opens, from the item in the latest snapshot.
 */
#include "board/view/ChecklistDetail.h"

#include "app/Palette.h"
#include "board/ChecklistActions.h"
#include "board/ChecklistModel.h"
#include "board/view/ChecklistMenu.h"
#include "ui/SecondaryLabel.h"
#include "ui/Symbols.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Text styles relative to the body text.
constexpr qreal title3 = 15.0 / 13.0;
constexpr qreal callout = 12.0 / 13.0;
constexpr qreal captionSize = 10.0 / 13.0;

// Scales the font the widget has now, so repeated calls multiply: a 13 point label becomes 12 with
// callout, and a second call would shrink it again. A scale of 1.0 leaves the size alone, a
// negative weight keeps the weight.
void scaleFont(QWidget* w, qreal scale, int weight = -1)
{
    QFont f = w->font();
    if (scale != 1.0) f.setPointSizeF(f.pointSizeF() * scale);
    if (weight >= 0) f.setWeight(QFont::Weight(weight));
    w->setFont(f);
}

QLabel* caption(const QString& text, QWidget* parent)
{
    auto* l = new SecondaryLabel(text, parent);
    scaleFont(l, captionSize, QFont::DemiBold);
    return l;
}

}  // namespace

ChecklistDetail::ChecklistDetail(ChecklistModel& board, QWidget* parent) : QWidget(parent), m_board(&board)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);

    // About the board, while no single card is picked.
    m_intro = new QWidget(this);
    auto* intro = new QVBoxLayout(m_intro);
    intro->setContentsMargins(0, 0, 0, 0);
    intro->setSpacing(8);
    m_headline = label(m_intro, 1.0, false, false);
    scaleFont(m_headline, 1.0, QFont::DemiBold);
    m_workspaceText = label(m_intro, 1.0, true, false);
    m_boardText = label(m_intro, 1.0, true, false);
    intro->addWidget(m_headline);
    intro->addWidget(m_workspaceText);
    intro->addWidget(m_boardText);
    column->addWidget(m_intro);

    // The picked card.
    m_card = new QWidget(this);
    auto* card = new QVBoxLayout(m_card);
    card->setContentsMargins(0, 0, 0, 0);
    card->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    m_number = label(m_card, title3, false, false);
    m_number->setWordWrap(false);
    {
        // The normal text colour at 35 percent opacity, so the number stands back behind the title
        // beside it.
        QPalette pal = m_number->palette();
        QColor tertiary = pal.color(QPalette::WindowText);
        tertiary.setAlphaF(0.35);
        pal.setColor(QPalette::WindowText, tertiary);
        m_number->setPalette(pal);
    }
    header->addWidget(m_number, 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    m_title = label(m_card, title3, false, true);
    m_about = label(m_card, 1.0, true, true);
    titles->addWidget(m_title);
    titles->addWidget(m_about);
    header->addLayout(titles, 1);
    m_menuButton = new QToolButton(m_card);
    m_menuButton->setObjectName(QStringLiteral("actions"));
    m_menuButton->setAccessibleName(QStringLiteral("Actions"));
    m_menuButton->setAutoRaise(true);
    // The button has no action of its own, so a press opens the menu directly.
    m_menuButton->setPopupMode(QToolButton::InstantPopup);
    m_menuButton->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    m_menuButton->setIcon(Symbols::icon(QStringLiteral("ellipsis.circle"), palette().color(QPalette::WindowText), 16));
    // setMenu does not take ownership, so the button is made the menu's parent to have it deleted
    // along with it.
    m_menu = new QMenu(m_menuButton);
    m_menuButton->setMenu(m_menu);
    connect(m_menu, &QMenu::aboutToShow, this, [this] {
        // Built from the card as it is when the menu opens.
        if (m_board && m_content.item) ChecklistMenu::fill(m_menu, ChecklistActions(*m_board, *m_content.item).entries());
    });
    header->addWidget(m_menuButton, 0, Qt::AlignTop);
    card->addLayout(header);

    m_facts = new QGridLayout;
    m_facts->setHorizontalSpacing(12);
    m_facts->setVerticalSpacing(6);
    // The value column gets all the spare width; the names keep to what they need.
    m_facts->setColumnStretch(1, 1);
    card->addLayout(m_facts);

    m_wordsBox = new QWidget(m_card);
    m_words = new QVBoxLayout(m_wordsBox);
    m_words->setContentsMargins(0, 0, 0, 0);
    m_words->setSpacing(4);
    // The caption sits in the box's layout ahead of the labels fillWords appends, so hiding the
    // box hides both.
    m_words->addWidget(caption(QStringLiteral("Earlier wording"), m_wordsBox));
    card->addWidget(m_wordsBox);

    m_notesBox = new QWidget(m_card);
    m_notes = new QVBoxLayout(m_notesBox);
    m_notes->setContentsMargins(0, 0, 0, 0);
    m_notes->setSpacing(8);
    m_notes->addWidget(caption(QStringLiteral("Notes"), m_notesBox));
    card->addWidget(m_notesBox);

    column->addWidget(m_card);
    column->addStretch(1);

    // sync ignores the field the signal carries: whatever changed, the whole content is worked out
    // again.
    connect(&board, &ChecklistModel::changed, this, &ChecklistDetail::sync);
    // The first fill, as the signal only tells of later changes. It uses the labels, boxes and
    // layouts made above, so it has to come last.
    sync();
}

// Makes an empty, wrapping label owned by `parent`; the caller still has to put it into a layout.
// The scale is relative to the font the new label starts with. Selectable labels let their text be
// copied with mouse or keyboard.
QLabel* ChecklistDetail::label(QWidget* parent, qreal scale, bool secondary, bool selectable)
{
    QLabel* l = secondary ? new SecondaryLabel(QString(), parent) : new QLabel(parent);
    if (!secondary) scaleFont(l, scale);
    else if (scale != 1.0) scaleFont(l, scale);
    // The board's texts are the user's and Claude's words: never markup.
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    if (selectable) l->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return l;
}

void ChecklistDetail::sync()
{
    // With the board gone, the last content stays on show.
    if (!m_board) return;
    // Replaced before any label is written: the fill methods and the menu read this snapshot, not
    // the model.
    m_content = ChecklistDetailContent::of(*m_board);
    const bool picked = m_content.item.has_value();
    m_intro->setVisible(!picked);
    m_card->setVisible(picked);
    if (!picked) {
        m_headline->setText(m_content.headline);
        // The last paragraph goes to the board label, and the first goes to the workspace label
        // only if there are at least two. With one paragraph the workspace label is emptied and
        // hidden, so the text isn't shown twice.
        const bool workspace = m_content.paragraphs.size() > 1;
        m_workspaceText->setVisible(workspace);
        m_workspaceText->setText(workspace ? m_content.paragraphs.first() : QString());
        // For an empty list the index is -1, and value() then gives an empty string.
        m_boardText->setText(m_content.paragraphs.value(m_content.paragraphs.size() - 1));
        // The card's labels keep their old texts while hidden; the next sync with a picked card
        // rewrites them.
        return;
    }
    m_number->setText(m_content.number);
    m_title->setText(m_content.title);
    m_about->setText(m_content.about);
    m_about->setVisible(!m_content.about.isEmpty());
    fillFacts();
    fillWords();
    fillNotes();
}

void ChecklistDetail::fillFacts()
{
    const auto& facts = m_content.facts;
    // Two labels per fact, name then value. Going from 2 facts to 3, the list holds 4 labels and
    // needs 6, so one pair is added at grid row 4 / 2 = 2.
    while (m_factLabels.size() < facts.size() * 2) {
        const int row = int(m_factLabels.size() / 2);
        QLabel* name = label(m_card, callout, true, false);
        name->setWordWrap(false);
        QLabel* value = label(m_card, callout, false, true);
        m_facts->addWidget(name, row, 0, Qt::AlignLeft | Qt::AlignTop);
        // The value fills its cell, so its wrapped height is worked out for the width it gets.
        m_facts->addWidget(value, row, 1);
        m_factLabels << name << value;
    }
    // Runs over all labels made so far, not just the facts, to hide leftovers. Label 5 belongs to
    // fact 2 and, being odd, shows its value; with only 2 facts it is hidden.
    for (qsizetype i = 0; i < m_factLabels.size(); ++i) {
        const qsizetype row = i / 2;
        const bool shown = row < facts.size();
        m_factLabels[i]->setVisible(shown);
        if (shown) m_factLabels[i]->setText(i % 2 == 0 ? facts[row].label : facts[row].value);
    }
}

void ChecklistDetail::fillWords()
{
    const QStringList& words = m_content.words;
    m_wordsBox->setVisible(!words.isEmpty());
    while (m_wordLabels.size() < words.size()) {
        QLabel* l = label(m_wordsBox, callout, true, false);
        // Struck out because these wordings are no longer current. The font is read back after
        // label() has scaled it, so the smaller size is kept.
        QFont f = l->font();
        f.setStrikeOut(true);
        l->setFont(f);
        m_words->addWidget(l);
        m_wordLabels << l;
    }
    for (qsizetype i = 0; i < m_wordLabels.size(); ++i) {
        m_wordLabels[i]->setVisible(i < words.size());
        if (i < words.size()) m_wordLabels[i]->setText(words[i]);
    }
}

void ChecklistDetail::fillNotes()
{
    const auto& notes = m_content.notes;
    m_notesBox->setVisible(!notes.isEmpty());
    while (m_noteLabels.size() < notes.size() * 2) {
        // A layout per note keeps the byline 2 pixels under its text, while notes stand 8 apart.
        // Once both labels are hidden, the block takes no room.
        auto* block = new QVBoxLayout;
        block->setSpacing(2);
        QLabel* text = label(m_notesBox, 1.0, false, true);
        QLabel* byline = label(m_notesBox, captionSize, true, false);
        block->addWidget(text);
        block->addWidget(byline);
        m_notes->addLayout(block);
        m_noteLabels << text << byline;
    }
    // Same pairing as the facts: even labels hold the note's text, odd ones its byline.
    for (qsizetype i = 0; i < m_noteLabels.size(); ++i) {
        const qsizetype n = i / 2;
        const bool shown = n < notes.size();
        m_noteLabels[i]->setVisible(shown);
        if (shown) m_noteLabels[i]->setText(i % 2 == 0 ? notes[n].text : notes[n].byline);
    }
}
