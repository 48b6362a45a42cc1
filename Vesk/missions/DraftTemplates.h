#pragma once
#include "app/Palette.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

struct MissionDraft;

// The built-in mission templates and the gallery's tabs.
namespace DraftTemplates {

// A ready-made mission of the gallery; apply() changes a draft in place.
struct Template {
    QString id;
    QString title;
    QString icon;
    QString blurb;
    std::function<void(MissionDraft&)> apply;
    bool operator==(const Template& other) const { return id == other.id; }
};

// A tab of the gallery.
struct Group {
    QString name;
    QColor (*color)(Palette::Tone);
    QStringList ids;
};

const QList<Template>& templates();
const QList<Group>& groups();
std::optional<Template> templateNamed(const QString& id);

}  // namespace DraftTemplates
