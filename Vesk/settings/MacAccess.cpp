/*
 * Keeps the last known calendar status and mail note, and words them for the settings pane.
 * Readings and answers from the two platform objects pass through setCalendar and setMailNote,
 * which emit changed only when the value differs. refresh reads both at once, while the request
 * methods start an ask whose answer comes back in a callback. The calendar has a real reading from
 * construction on; the mail note stays empty until refresh or requestMail fills it.
 */
#include "settings/MacAccess.h"

#include "app/AppName.h"
#include "base/Log.h"
#include "base/Owner.h"

#include <QPointer>

MacAccess& MacAccess::shared()
{
    return Owner::current().get<MacAccess>([] { return new MacAccess(CalendarAccess::shared(), MailAccess::shared()); });
}

// Both platform objects are held by reference, so they must outlive this one.
MacAccess::MacAccess(CalendarAccess& calendar, MailAccess& mail, QObject* parent)
    : QObject(parent), m_calendarAccess(calendar), m_mailAccess(mail), m_calendar(calendar.status())
{
}

QString MacAccess::asking() { return QStringLiteral("Asking…"); }
QString MacAccess::allowedNote() { return QStringLiteral("Allowed"); }
QString MacAccess::unreachable() { return QStringLiteral("Couldn't reach a mail program"); }

QString MacAccess::deniedNote()
{
    return QStringLiteral("Denied. Turn on your mail program under ") + AppName::shown()
           + QStringLiteral(" in the desktop's settings → Privacy → Automation");
}

QString MacAccess::calendarLabel() const
{
    switch (m_calendar) {
    case Calendar::restricted: return QStringLiteral("Restricted on this computer");
    case Calendar::denied:
        return QStringLiteral("Denied. Turn on ") + AppName::shown()
               + QStringLiteral(" in the desktop's settings → Privacy → Calendars");
    case Calendar::fullAccess: return QStringLiteral("Allowed");
    case Calendar::writeOnly:
        return QStringLiteral("Add-only. ") + AppName::shown() + QStringLiteral(" needs full access to read events");
    case Calendar::notDetermined: break;
    }
    // Reached by notDetermined, and by a value outside the listed cases.
    return QStringLiteral("Not allowed yet");
}

void MacAccess::refresh()
{
    setCalendar(m_calendarAccess.status());
    switch (m_mailAccess.check()) {
    case MailAccess::Answer::allowed: setMailNote(allowedNote()); break;
    case MailAccess::Answer::denied: setMailNote(deniedNote()); break;
    case MailAccess::Answer::unknown: break;  // a refresh never clears what is known
    }
}

void MacAccess::requestCalendar()
{
    // Decides on the cached status, not a new reading. Once the user lifts a refusal in the
    // settings, refresh has to run before this asks again.
    if (m_calendar == Calendar::denied) {
        m_calendarAccess.openSettings();
        return;
    }
    m_calendarAccess.requestFullAccess(this, [this] {
        // The callback brings no answer, so the status is read again, before the log line takes
        // its label from it.
        setCalendar(m_calendarAccess.status());
        Log::line(QStringLiteral("calendar access: ") + calendarLabel());
    });
}

void MacAccess::requestMail()
{
    setMailNote(asking());
    // Overlapping requests each write their own note; the last to finish wins.
    m_mailAccess.request(this, [this](MailAccess::Answer answer) {
        const QString note = answer == MailAccess::Answer::allowed  ? allowedNote()
                             : answer == MailAccess::Answer::denied ? deniedNote()
                                                                     : unreachable();
        setMailNote(note);
        Log::line(QStringLiteral("mail access: ") + note);
    });
}

void MacAccess::setCalendar(Calendar status)
{
    if (status == m_calendar) return;
    m_calendar = status;
    Q_EMIT changed();
}

void MacAccess::setMailNote(const QString& note)
{
    if (note == m_mailNote) return;
    m_mailNote = note;
    Q_EMIT changed();
}
