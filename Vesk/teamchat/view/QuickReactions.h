#pragma once
#include <QStringList>
#include <QWidget>
#include <functional>

// The quick bar: one round button per emoji of the quick set, those already
// on the message tinted.
class QuickReactions : public QWidget {
    Q_OBJECT
public:
    QuickReactions(const QStringList& current, std::function<void(const QString&)> pick, QWidget* parent = nullptr);
};
