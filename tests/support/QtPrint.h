/*
 * GoogleTest finds these overloads by argument-dependent lookup, so they must stay in the global
 * namespace, where the Qt types live.
 */
#pragma once
// Readable gtest output for Qt values.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

inline void PrintTo(const QByteArray& b, std::ostream* os)
{
    *os << '"' << b.toStdString() << '"';
}

inline void PrintTo(const QDateTime& t, std::ostream* os)
{
    *os << t.toString(Qt::ISODateWithMs).toStdString();
}
