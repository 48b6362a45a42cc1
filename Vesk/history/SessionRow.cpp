/*
 * Works out the texts and marks of one session row from the session, its pin state, the status
 * filter and the current time. It only fills a value and keeps no state, so equal inputs, `now`
 * included, give equal rows.
 */
#include "history/SessionRow.h"

#include "app/RelativeDate.h"

namespace {

// The last component of the path as written (a worktree shows its own name).
QString lastComponent(QString path)
{
    while (path.size() > 1 && path.endsWith(QLatin1Char('/'))) path.chop(1);
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // Trailing slashes are gone by now, so /work/app/ gives app. A lone / is returned whole, since
    // cutting after its slash would leave nothing.
    if (slash < 0 || path.size() == 1) return path;
    return path.mid(slash + 1);
}

const QString kDot = QStringLiteral(" \u00B7 ");

}  // namespace

SessionRow SessionRow::of(const HistorySession& session, bool pinned, const QString& status, const QDateTime& now)
{
    SessionRow row;
    if (session.inApp == false) {
        row.tileSymbol = QStringLiteral("doc.text.fill");
        row.tileGray = true;
        row.tileTooltip = QStringLiteral("Not in the Claude app (deleted there, or started in Terminal). The file is still on disk");
    } else {
        row.tileSymbol = QStringLiteral("text.bubble.fill");
    }
    row.title = session.shownTitle();
    if (session.fork == true) row.pills << QStringLiteral("fork");
    // Under the "active" filter the archived pill is left out, even for an archived session.
    if (session.archived == true && status != QLatin1String("active")) row.pills << QStringLiteral("archived");

    QString detail = lastComponent(session.project) + kDot;
    if (session.byClaude == true) detail += QStringLiteral("started by Claude");
    else detail += QString::number(session.prompts) + QStringLiteral(" prompts");
    // Zero images add no part, unlike zero prompts, which still read "0 prompts".
    if (session.images >= 1) detail += kDot + QString::number(session.images) + QStringLiteral(" images");
    if (const auto date = session.date()) detail += kDot + RelativeDate::text(*date, now);
    row.detail = detail;
    row.pinMark = pinned;
    return row;
}
