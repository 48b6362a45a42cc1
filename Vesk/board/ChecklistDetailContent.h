#pragma once
#include "board/ChecklistItem.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class ChecklistModel;

// What the detail pane shows, as texts: about the board when no single card is
// picked, else the picked card's header, facts, earlier wordings and notes.
struct ChecklistDetailContent {
    struct Fact {
        QString label;
        QString value;
        bool operator==(const Fact&) const = default;
    };
    struct NoteLine {
        QString text;
        QString byline;  // who, " · ", when
        bool operator==(const NoteLine&) const = default;
    };

    std::optional<ChecklistItem> item;

    // No card picked.
    QString headline;
    QStringList paragraphs;

    // A card picked.
    QString number;  // "#12"
    QString title;
    QString about;   // empty: no description line
    QList<Fact> facts;
    QStringList words;
    QList<NoteLine> notes;

    static ChecklistDetailContent of(const ChecklistModel& board);
    // "Doing", "To do", "Detour", else the list's name capitalised.
    static QString state(const ChecklistItem& item);
    // A stamp as the user reads it: the locale's abbreviated date and short
    // time in the local zone; a stamp that does not read, exactly as stored.
    static QString when(const QString& stamp);
};
