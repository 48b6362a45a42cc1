#pragma once
#include <QList>
#include <QString>

// A choice of modifier keys held to talk with the voice agent.
struct VoiceHotkey {
    // The design's modifier names. This computer's keys stand for them (keysHeld):
    // Option is Alt, Command is Super, and Function, which a PC keyboard never
    // reports, is Super too: no combination holds both.
    enum Modifier : unsigned { shift = 1, control = 2, option = 4, command = 8, function = 16 };

    QString id;
    QString label;
    unsigned flags = 0;         // the Modifier bits that must be held, and no others
    bool rightCommand = false;  // held on the right-hand Command key
    // The keys of this computer to hold, as the key watch reports them.
    unsigned keysHeld() const;
    // Those keys by name, such as "Super + Ctrl".
    QString keys() const;
    bool operator==(const VoiceHotkey& o) const { return id == o.id; }
    bool operator!=(const VoiceHotkey& o) const { return id != o.id; }
    static const QList<VoiceHotkey>& all();
};
