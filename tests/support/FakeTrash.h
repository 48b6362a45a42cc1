#pragma once
#include "platform/Trash.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

// Stands in for the desktop's trash for the life of the object: trashed items
// move into a bin folder of its own, and the paths are remembered in order.
// With `failing` set, nothing moves and every call reports a failure.
class FakeTrash final : public Trash {
public:
    FakeTrash() { setForTesting(this); }
    ~FakeTrash() override { setForTesting(nullptr); }

    bool failing = false;
    QStringList trashed;  // the paths given, in order, that were moved

    // Where the n-th trashed item now lies.
    QString binPath(int n) const { return m_bin.path() + QLatin1Char('/') + QString::number(n); }

    bool moveToTrash(const QString& path, QString* error = nullptr) override
    {
        if (failing || !QFileInfo(path).exists()) {
            if (error) *error = QStringLiteral("cannot trash ") + path;
            return false;
        }
        if (!QDir().rename(path, binPath(int(trashed.size())))) {
            if (error) *error = QStringLiteral("cannot move ") + path;
            return false;
        }
        trashed << path;
        return true;
    }

private:
    QTemporaryDir m_bin;
};
