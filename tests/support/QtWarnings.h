/*
 * Swaps in a message handler around a callback and returns the warnings it caught; other messages
 * are dropped meanwhile.
 */
#pragma once
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>

// Qt's warnings while `make` runs.
inline QStringList qtWarningsDuring(const std::function<void()>& make)
{
    // A message handler cannot capture, so it reaches the list through this.
    static QStringList* seen = nullptr;
    QStringList out;
    seen = &out;
    const QtMessageHandler before = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtWarningMsg && seen) *seen << text;
    });
    make();
    qInstallMessageHandler(before);
    seen = nullptr;
    return out;
}
