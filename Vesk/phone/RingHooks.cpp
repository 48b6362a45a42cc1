#include "phone/APNs.h"
#include "phone/ICloudPair.h"
#include "phone/PhoneHooks.h"
#include "phone/Ring.h"

// The phone interface reaches the ringer, the push key and the iCloud code
// through these; each asks the shared object when it is called, not before.
void Ring::fillHooks(PhoneHooks& hooks)
{
    hooks.ringAnswered = [](const QString& callId, const QString& deviceId) {
        return Ring::shared().answered(callId, deviceId);
    };
    hooks.ringDeclined = [](const QString& callId, const QString& deviceId, const QString& why) {
        Ring::shared().declined(callId, deviceId, why);
    };
    hooks.pushKeyFile = [] { return APNs::keyFile(); };
    ICloudPair::fillHooks(hooks);
}
