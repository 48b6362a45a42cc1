#pragma once
#include "platform/CalendarAccess.h"
#include "platform/MailAccess.h"

#include <QObject>
#include <QString>

// The two permissions the agents' calendar and mail tools need: reading
// calendar events, and driving the mail application. It only shows whether
// they are granted and asks for them. Main thread only.
class MacAccess : public QObject {
    Q_OBJECT
public:
    using Calendar = CalendarAccess::Status;

    static MacAccess& shared();
    MacAccess(CalendarAccess& calendar, MailAccess& mail, QObject* parent = nullptr);

    Calendar calendar() const { return m_calendar; }
    QString calendarLabel() const;
    // The last known state of the mail permission as shown; empty while nothing is known.
    QString mailNote() const { return m_mailNote; }

    static QString asking();
    static QString allowedNote();
    static QString deniedNote();
    static QString unreachable();

    // Reads both permissions again without asking the user.
    void refresh();
    // Asks for full calendar access, or opens the desktop's settings when it was refused.
    void requestCalendar();
    // Sends the mail application a small read-only request, so the user can be asked.
    void requestMail();

Q_SIGNALS:
    void changed();

private:
    void setCalendar(Calendar status);
    void setMailNote(const QString& note);

    CalendarAccess& m_calendarAccess;
    MailAccess& m_mailAccess;
    Calendar m_calendar;
    QString m_mailNote;
};
