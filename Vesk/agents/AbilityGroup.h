#pragma once
#include <QList>
#include <QString>
#include <QStringList>

// A group of engine tools that a person's runs may use, switched on and off as
// one in the person form. Identified by `id`.
struct AbilityGroup {
    QString id;
    QString title;   // the switch's label
    QString detail;  // the line under it
    QStringList tools;

    bool operator==(const AbilityGroup&) const = default;

    // The eight groups, in the order the form shows them. No other tool is ever
    // switched by the form.
    static const QList<AbilityGroup>& all();
};
