#pragma once
#include <QDateTime>
#include <QString>
#include <optional>

// The long-lived pairing code that the cloud record publishes, as the phone
// interface checks it: `ICloudPair` answers.
class PhonePairCode {
public:
    struct Code {
        QString value;  // 32 lower-case hex characters
        QDateTime exp;
    };

    virtual ~PhonePairCode() = default;

    virtual std::optional<Code> code() const = 0;
    // A phone paired with it: a fresh one is made.
    virtual void used() = 0;
};
