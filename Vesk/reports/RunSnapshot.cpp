/*
 * Copies a run's values into one plain struct, which ReportUI then reads for its labels, totals
 * and controls.
 */
#include "reports/RunSnapshot.h"

#include "base/Files.h"
#include "base/Json.h"

QJsonObject RunSnapshot::metaOf(const Run& run)
{
    // A file that yields no object gives an empty one, so looking up a key finds nothing rather
    // than failing.
    return Json::readObject(run.file(QStringLiteral("meta.json"))).value_or(QJsonObject());
}

RunSnapshot RunSnapshot::of(const Run& run)
{
    RunSnapshot s;
    s.run = run;
    s.result = run.result();
    s.image = run.image();
    s.heard = run.heard();
    s.mode = run.mode();
    s.model = run.model();
    s.seconds = run.seconds();
    s.steps = run.steps();
    s.log = run.log();
    s.errorText = run.errorText();
    s.cost = run.cost();
    s.tokens = run.tokens();
    s.meta = metaOf(run);
    s.rating = run.rating();
    s.satellite = run.satellite();
    s.watchStatus = run.watchStatus();
    s.date = run.date();
    // The file's presence alone marks a heartbeat.
    s.heartbeat = Files::isFile(run.file(QStringLiteral("heartbeat")));
    return s;
}
