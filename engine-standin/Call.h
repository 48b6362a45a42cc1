#pragma once
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>

// One call of the stand-in: who called it how, and the answer its script holds.
struct Call {
    QString root;                     // the folder above bin/
    QString data;                     // VESK_DATA, else ~/.vesk
    QStringList args;                 // subcommand first
    QString sub;
    QStringList positional;
    QMap<QString, QString> options;   // first occurrence of each flag
    QJsonObject answer;
    bool scripted = false;            // script.json has an entry of this subcommand's own
};

// The engine root from the path the program was started by (bin/vesk is
// usually a link, so not the executable's own path).
QString rootFrom(const char* argv0);
// VESK_DATA, else ~/.vesk.
QString dataFolder();

// Appends the call to "<root>/calls.jsonl": arguments, environment, standard
// input (unless the subcommand speaks a line protocol on it) and the --context
// text, looked for from argument `firstOption` on.
void record(const Call& call, bool readsInput, int firstOption);

// Takes `fixed` positional arguments, up to `optional` more that do not begin
// with "--", then flag-value pairs; fails on anything else.
void parse(Call& call, int fixed, int optional = 0);

QString option(const Call& call, const char* flag);
// An answer key's number (0 when absent) or text (`fallback` when absent or no text).
double number(const Call& call, const char* key);
QString text(const Call& call, const char* key, const QString& fallback = {});
