#pragma once
#include "platform/Service.h"

#include <QList>
#include <QObject>
#include <QString>
#include <memory>

// Where this computer is: one fix at a time, about a hundred metres accurate
// (Qt Positioning's default source on Linux, the geoclue service). Answers come
// later, on the main thread, through the signals.
class PositionSource : public QObject, public Service<PositionSource> {
    Q_OBJECT
public:
    enum class Authorization { notDetermined, restricted, denied, whenInUse, always };

    struct Fix {
        double latitude = 0;
        double longitude = 0;
        double accuracy = -1;  // horizontal, in metres; below 0 when the source does not say
    };

    static std::unique_ptr<PositionSource> makeNative();

    // The last known authorization: always while a source exists, restricted when
    // none does, denied once the source refused access.
    virtual Authorization authorization() = 0;
    // Asks for one fix; `updated` or `failed` follows.
    virtual void requestFix() = 0;
    // Asks the user for access; a change is announced by authorizationChanged().
    virtual void requestAuthorization() = 0;
    // Opens the desktop's settings where location access is allowed; false when none could be opened.
    virtual bool openSettings() = 0;

Q_SIGNALS:
    void updated(const QList<PositionSource::Fix>& fixes);
    void failed(const QString& description);
    void authorizationChanged();
};
