/*
 * Builds the detail pane's texts from a ChecklistModel, without drawing anything. of() asks the
 * board for its picked card: without one it fills the headline and the explaining paragraphs, with
 * one it fills number, title, facts, earlier wordings and notes. state() and when() turn raw list
 * names and stamps into words, and the fact list is put together through them. Nothing is kept
 * between calls, so a changed board needs a new of().
 */
#include "board/ChecklistDetailContent.h"

#include "app/Dates.h"
#include "base/Text.h"
#include "board/ChecklistModel.h"

#include <QLocale>

namespace {

// Ends in a space because of() joins it to boardText in one paragraph; the workspace text is a
// paragraph of its own.
const QString repoText = QStringLiteral("One board for this repo, the same for every session. ");
const QString workspaceText = QStringLiteral(
    "One board for the whole workspace. Each row names the repo that should do it; a session in a repo sees that "
    "repo's rows, and the main session sees them all. Tick several rows to accept them together.");
const QString boardText = QStringLiteral(
    "Ideas go in the Backlog; what you accept moves to Now or Detours, and its words stay as they were. Only fixed "
    "actions change it: start, done, move, note, drop. Claude reads and writes the same board, and needs your words "
    "to accept anything.");

// The order of the appends is the order of the facts. State and Added are unconditional; the
// others depend on the card's optional fields or its list.
QList<ChecklistDetailContent::Fact> factsOf(const ChecklistItem& c)
{
    using W = ChecklistDetailContent;
    QList<W::Fact> out;
    out << W::Fact{QStringLiteral("State"), W::state(c)};
    out << W::Fact{QStringLiteral("Added"), W::when(c.added) + QStringLiteral(" by ") + c.by};
    if (c.accepted) {
        QString value = W::when(*c.accepted);
        if (c.quote) value += QStringLiteral(" · “") + *c.quote + QStringLiteral("”");
        out << W::Fact{QStringLiteral("Accepted"), value};
    }
    if (c.estimate) out << W::Fact{QStringLiteral("Estimate"), ChecklistModel::mins(c.estimate)};
    if (c.started) out << W::Fact{QStringLiteral("Started"), W::when(*c.started)};
    // Both ways of ending a card store their time in `finished`, so the list decides the label.
    if (c.finished)
        out << W::Fact{c.list == QLatin1String("dropped") ? QStringLiteral("Dropped") : QStringLiteral("Done"), W::when(*c.finished)};
    // Depends on the list and not on the stamps: a done card whose times do not read still gets
    // the line, with "?" as its value.
    if (c.list == QLatin1String("done")) out << W::Fact{QStringLiteral("Took"), ChecklistModel::mins(ChecklistModel::took(c))};
    if (c.proof) out << W::Fact{QStringLiteral("Proof"), *c.proof};
    if (c.why) out << W::Fact{QStringLiteral("Why"), *c.why};
    return out;
}

}  // namespace

QString ChecklistDetailContent::state(const ChecklistItem& item)
{
    // Being in Now does not mean that work has begun; the started stamp tells the two apart.
    if (item.list == QLatin1String("now")) return item.started ? QStringLiteral("Doing") : QStringLiteral("To do");
    if (item.list == QLatin1String("detours")) return QStringLiteral("Detour");
    // Every word's first letter up, the rest down.
    return Text::capitalizeWords(item.list.toLower());
}

QString ChecklistDetailContent::when(const QString& stamp)
{
    const auto moment = ChecklistModel::date(stamp);
    if (!moment) return stamp;
    // The day can change here: 23:30Z is already the next day at +02:00.
    const QDateTime local = moment->toLocalTime();
    return Dates::dayAt(local, {.abbreviated = true}, QStringLiteral(", "));
}

ChecklistDetailContent ChecklistDetailContent::of(const ChecklistModel& board)
{
    ChecklistDetailContent out;
    // item() looks among the filtered cards, so a picked card that the filter hides gives the
    // board's text too.
    out.item = board.item();
    if (!out.item) {
        out.headline = QStringLiteral("The ") + board.name() + QStringLiteral(" checklist");
        if (board.workspace())
            out.paragraphs << workspaceText << boardText;
        else
            out.paragraphs << repoText + boardText;
        return out;
    }
    const ChecklistItem& c = *out.item;
    out.number = QLatin1Char('#') + QString::number(c.id);
    out.title = c.text;
    out.about = c.about.value_or(QString());
    out.facts = factsOf(c);
    out.words = c.words;
    for (const ChecklistItem::Note& n : c.notes) out.notes << NoteLine{n.text, n.by + QStringLiteral(" · ") + when(n.at)};
    return out;
}
