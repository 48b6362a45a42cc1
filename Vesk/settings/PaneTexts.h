// settings/: the settings window: what its panes show as data, the bindings of
// settings no model keeps, the site and feedback links, location sharing, calendar
// and mail access, and the package-tracking keys. Other areas register their own
// panes with the window at start.

#pragma once
#include "app/Feature.h"

#include <QList>
#include <QString>
#include <optional>
#include <utility>

// What the settings panes show, as data: rows, their enabled states, help and
// footers, worked out from the settings and models at each call.
namespace PaneTexts {

// --- Features ---
struct FeatureRow {
    Feature feature;
    QString label;
    bool on = false;
    bool enabled = false;
    QString help;  // empty: none
};
struct FeatureGroup {
    QString header;
    QList<FeatureRow> rows;
};
FeatureRow featureRow(Feature feature);
// The lite group, then the full group; features the edition never offers are left out.
QList<FeatureGroup> featureGroups();
// The "Policy" row's value and help, while a policy was read from a file.
struct PolicyRow {
    QString value;
    QString help;
};
std::optional<PolicyRow> policyRow();
QString featuresFooter();
QString versionHelp();

// --- General ---
QString fuelHelp();

// --- Screenshots ---
// (value, label) of "Lines between pictures", 0 to 5.
QList<std::pair<qint64, QString>> lineChoices();
bool linesEnabled();  // while pictures are numbered
QString numberHelp();
// "claude", "chat", "front", "clipboard" with their labels.
QList<std::pair<QString, QString>> targets();
QString targetFooter(const QString& target);
QString startWith(const QString& keysLabel);

// --- Voice ---
bool kokoroInstalled();  // model.onnx in the Kokoro folder
// The "Voice" picker: the default first, then the installed Kokoro voices but af_heart.
QList<std::pair<QString, QString>> voiceChoices(bool installed);
QString downloadingLabel(double fraction);
QString uvMissing();
QString kokoroFooter();
QString recognitionCaption(bool onDevice);
QString talkFooter();
// "Hold to talk" rows: the keys each choice holds on this computer.
QList<std::pair<QString, QString>> hotkeyChoices();

// --- Models ---
struct ModelRole {
    QString role;
    QString label;
};
QList<ModelRole> modelRoles();
// The picker's rows for a role: (model, label), the first with the empty model.
QList<std::pair<QString, QString>> modelChoices(const QString& role);
QString modelsFooter();

}  // namespace PaneTexts
