#pragma once
#include <QList>
#include <QObject>
#include <QPalette>
#include <QString>

// Light, dark, or following the desktop, also when the user switches its scheme.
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
    // The application palette of each appearance.
    static QPalette palette(bool dark);

Q_SIGNALS:
    void modeChanged();

private:
    void applyDark(bool dark);
    void askDesktop();
    Mode m_mode = Mode::system;
    bool m_dark = false;
    bool m_watching = false;
};
