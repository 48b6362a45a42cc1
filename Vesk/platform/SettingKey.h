#pragma once
#include <QString>

// One setting, declared once by the area that owns it: the key as stored, its
// kind (T: bool, qint64, double, QString, QStringList, QJsonArray or
// QJsonObject) and the value readers get while the store holds none of that kind.
//     inline const SettingKey<bool> vorlitPreview{"vorlitPreview", false};
template <typename T>
struct SettingKey {
    const char* name;
    T fallback;

    QString key() const { return QString::fromUtf8(name); }
};
