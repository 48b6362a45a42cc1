/*
 * Loads one text file into memory when constructed and writes the whole text back after a real
 * change; a failed first read turns writing off for the object's lifetime.
 */
#include "profiles/AboutYou.h"

#include "app/Flavor.h"
#include "base/Files.h"
#include "base/Log.h"

#include <QFileInfo>

QString AboutYou::url()
{
    return Flavor::data() + QStringLiteral("/about-me.md");
}

AboutYou::AboutYou(QObject* parent) : QObject(parent)
{
    const Files::Read<QByteArray> read = Files::contents(url());
    if (read) m_text = QString::fromUtf8(*read);
    m_unreadable = read.isUnreadable();
    if (m_unreadable) Log::line(QStringLiteral("about-me: cannot read ") + url() + QStringLiteral(": ") + read.reason());
}

void AboutYou::setText(const QString& text)
{
    if (text == m_text) return;
    m_text = text;
    save();
    emit textChanged();
}

void AboutYou::save()
{
    // m_unreadable is set in the constructor alone, so a file that becomes readable later is still
    // left alone until a new object reads it.
    if (m_unreadable) {
        if (!m_told) Log::line(QStringLiteral("about-me: left as it is, it could not be read"));
        m_told = true;
        return;
    }
    // The note goes only into a data folder that is there.
    if (!QFileInfo(QFileInfo(url()).absolutePath()).isDir()) return;
    Files::writeAtomic(url(), m_text.toUtf8(), Files::Private);
}
