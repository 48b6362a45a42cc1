#pragma once
#include "app/Feature.h"
#include "app/Flavor.h"

#include <QObject>
#include <QSet>
#include <QStringList>
#include <functional>
#include <optional>

// The organisation policy, read once from a JSON file.
struct Policy {
    QSet<QString> disabled;
    QStringList deniedTools;
    QStringList deniedMCP;
    std::optional<QString> message;
    std::optional<QString> source;
    bool enforced = false;

    static const Policy& shared();
    static Policy load();
    static QString userPath();     // "policy.json" in the data folder
    static QString systemPath();   // the system-wide, enforced file
    static void setSystemPathForTesting(const QString& path);
    static void resetForTesting();
};

// The one gate for whether a feature may run and whether it is on.
class Features : public QObject {
    Q_OBJECT
    Q_PROPERTY(int version READ version NOTIFY versionChanged)
    Q_PROPERTY(bool vorlitPreview READ vorlitPreview WRITE setVorlitPreview NOTIFY versionChanged)
public:
    static Features& shared();
    explicit Features(QObject* parent = nullptr);

    int version() const { return m_version; }
    bool vorlitPreview() const { return m_vorlitPreview; }
    void setVorlitPreview(bool on);

    static bool allowed(Feature feature);
    static bool on(Feature feature);
    // What a settings switch writes: stores the user's switch and announces it.
    static void set(Feature feature, bool on);
    // Announces a change made by writing a feature's key directly.
    static void postChanged();

Q_SIGNALS:
    void versionChanged();
    // "vesk.features.changed"
    void changedNote();

private:
    void bump();
    int m_version = 0;
    bool m_vorlitPreview = false;
};

// Light, dark, or following the desktop.
class Appearance : public QObject {
    Q_OBJECT
public:
    enum class Mode { system, light, dark };
    static QList<Mode> allModes();
    static QString rawValue(Mode mode);
    static QString label(Mode mode);

    static Appearance& shared();
    explicit Appearance(QObject* parent = nullptr);

    Mode mode() const { return m_mode; }
    void setMode(Mode mode);
    // Applies the stored mode to the application (the dock does this once at start).
    void apply();
    // Whether windows are drawn dark right now.
    bool isDark() const { return m_dark; }

Q_SIGNALS:
    void modeChanged();

private:
    void applyDark(bool dark);
    void askDesktop();
    Mode m_mode = Mode::system;
    bool m_dark = false;
};

namespace AppName {
// "CFBundleName" of the application when it is text, else the edition's name.
QString shown();
}
