/*
 * Builds the charts' lines from a node's fields and its time labels. The wide form returns its
 * parts separately for the caller to place, while the narrow form joins the same facts into one
 * string.
 */
#include "fleet/FleetTexts.h"

#include "app/Mirel.h"

namespace FleetTexts {

QString flight(const StoreViews::InFlight& inFlight)
{
    QString text = QStringLiteral("How's teamwork? ");
    // With nothing up, the watching count is left out whatever it is.
    if (inFlight.up == 0) return text + QStringLiteral("Nothing up");
    text += QString::number(inFlight.up) + QStringLiteral(" up");
    if (inFlight.watching >= 1) text += QStringLiteral(" · ") + QString::number(inFlight.watching) + QStringLiteral(" watching");
    return text;
}

QString relay() { return Mirel::name() + QStringLiteral(" · chief of staff"); }

QString empty() { return QStringLiteral("Nothing in flight. New mission to launch one."); }

QString lastText(const FleetNode& node) { return QStringLiteral("last ") + node.lastLabel(); }

QStringList wide(const FleetNode& node, bool mission)
{
    QStringList parts{node.sources, lastText(node)};
    // These parts are not joined here, so the dot is written into the text; narrow gets its dot
    // from join.
    if (mission) parts << QStringLiteral("· next ") + node.nextLabel();
    return parts;
}

QString narrow(const FleetNode& node, bool mission)
{
    QStringList parts{node.sources, lastText(node)};
    if (mission) parts << QStringLiteral("next ") + node.nextLabel();
    return parts.join(QStringLiteral(" · "));
}

QString kindAndSchedule(const FleetNode& node) { return node.kind + QStringLiteral(" · ") + node.schedule; }

QString cardNext(const FleetNode& node)
{
    // nextLabel also answers "complete", which would make this "next complete".
    if (node.status == QLatin1String("complete")) return QStringLiteral("complete");
    return QStringLiteral("next ") + node.nextLabel();
}

QString kindAndNext(const FleetNode& node) { return node.kind + QStringLiteral(" · next ") + node.nextLabel(); }

}  // namespace FleetTexts
