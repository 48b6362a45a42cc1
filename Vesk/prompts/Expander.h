#pragma once
#include "platform/InputMonitor.h"
#include "prompts/LensStore.h"

#include <QObject>
#include <optional>

// The typing expander: while Claude is in front it keeps the last characters
// typed there, and when they end with a lens's abbreviation it erases them and
// pastes the lens in their place. A plain Return in Claude also starts the
// picture numbering over. Main thread only.
class Expander : public QObject {
    Q_OBJECT
public:
    // Key codes and the modifiers in the stored bits (platform/ModifierFlags).
    static constexpr int returnKey = 36;
    static constexpr int deleteKey = 51;
    static constexpr quint64 returnBlockers = 0x1E0000;     // Shift, Control, Option, Command
    static constexpr quint64 expansionBlockers = 0x1C0000;  // Control, Option, Command
    static constexpr int bufferMost = 32;

    // A live one watches the keyboard once accessibility is granted, where the
    // edition has lenses; any other only answers the settings views.
    Expander(LensStore lenses, bool live, QObject* parent = nullptr);
    ~Expander() override;

    // The application's one live expander, made on first call and kept by the owner.
    static Expander& live();
    // The live expander when one was made.
    static Expander* current();

    bool trusted() const { return m_trusted; }
    void setTrusted(bool trusted);
    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    const LensStore& lenses() const { return m_lenses; }
    bool installed() const { return m_installed; }

    // One key-down from another application.
    void handle(const InputMonitor::KeyDown& key);
    QString bufferForTesting() const { return m_buffer; }

    // Whether the edition this process runs as holds lenses at all.
    static bool editionHasLenses();

Q_SIGNALS:
    void trustedChanged(bool trusted);
    void enabledChanged(bool enabled);

private:
    void install();
    // The first abbreviation the buffer ends with.
    std::optional<LensStore::Trigger> match(const QList<LensStore::Trigger>& triggers) const;
    void expand(const LensStore::Trigger& trigger);
    // Once the lens before is read, holds the keyboard for the pending lens's paste.
    void proceed();
    void finish();
    // Keys that reached Claude behind an abbreviation, as typing them would have left
    // the box: an abbreviation among them gives way to its lens.
    QString typedOver(const QString& typed);
    // The last lens pasted is still on the clipboard, and Claude has not read it.
    bool unread();

    // A match whose lens waits for the keys typed right behind the abbreviation: those
    // reached Claude before the keyboard was held, and go in again after the lens.
    struct Pending {
        QString name;
        int erase = 0;
        QString after;
        bool spoilt = false;  // a key that is no plain text came among them
    };

    LensStore m_lenses;
    bool m_trusted = false;
    bool m_enabled = true;
    bool m_installed = false;
    QString m_buffer;
    std::optional<Pending> m_pending;
    // The last lens pasted, until Claude has read it: the next lens waits for that
    // (bounded) rather than take its place on the clipboard.
    struct Pasted {
        qint64 count = 0;  // the clipboard's change count of its write
        qint64 reads = 0;  // the reads by others as its paste key went out
    };
    std::optional<Pasted> m_pasted;
    int m_waits = 0;
    bool m_waiting = false;
    bool m_holding = false;  // the keyboard is held for the pending lens
};
