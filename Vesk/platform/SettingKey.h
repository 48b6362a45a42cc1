#pragma once
#include <QString>

// One setting, declared once by the area that owns it: the key as stored, its
// kind (T: bool, qint64, double, QString, QStringList, QJsonArray or
// QJsonObject) and the value readers get while the store holds none of that kind.
//     inline const SettingKey<bool> vorlitPreview{"vorlitPreview", false};
// A key named from data (one per role, one per feature) is made where it is
// needed by the owner's function that builds its name:
//     SettingKey<QString> RoleSettings::modelKey(const QString& role);
template <typename T>
struct SettingKey {
    QString name;
    T fallback;

    const QString& key() const { return name; }
};
