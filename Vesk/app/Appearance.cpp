/*
 * Keeps the chosen mode in the settings and turns it into the application's palette. The
 * constructor only loads the mode, so nothing is painted until apply() runs, directly or through a
 * setMode() that changes the mode. Light and dark set their palette at once, while the system mode
 * paints light first and repaints when the desktop's preference arrives. Both desktop callbacks
 * check m_mode before painting, so a late answer can't override an explicit choice.
 */
#include "app/Appearance.h"

#include "base/Owner.h"
#include "platform/ColorScheme.h"
#include "platform/Defaults.h"

#include <QGuiApplication>
#include <QPalette>

namespace {
const SettingKey<QString> modeKey{"appearance", {}};
}  // namespace

QList<Appearance::Mode> Appearance::allModes()
{
    return {Mode::system, Mode::light, Mode::dark};
}

QString Appearance::rawValue(Mode mode)
{
    switch (mode) {
    case Mode::system: return QStringLiteral("system");
    case Mode::light: return QStringLiteral("light");
    case Mode::dark: return QStringLiteral("dark");
    }
    return {};
}

QString Appearance::label(Mode mode)
{
    switch (mode) {
    case Mode::system: return QStringLiteral("Match the system");
    case Mode::light: return QStringLiteral("Light");
    case Mode::dark: return QStringLiteral("Dark");
    }
    return {};
}

Appearance& Appearance::shared()
{
    return Owner::current().get<Appearance>([] { return new Appearance(); });
}

Appearance::Appearance(QObject* parent) : QObject(parent)
{
    const QString stored = Defaults::shared().get(modeKey);
    // Any stored text other than these two names ends as the system mode, so an unknown value is
    // harmless here.
    m_mode = stored == QLatin1String("light") ? Mode::light : stored == QLatin1String("dark") ? Mode::dark : Mode::system;
}

void Appearance::setMode(Mode mode)
{
    // Choosing the current mode again writes nothing, repaints nothing and sends no signal.
    if (mode == m_mode) return;
    Defaults::shared().set(modeKey, rawValue(mode));
    // Must come before apply(), which reads m_mode; the signal goes last so that listeners already
    // find the new mode.
    m_mode = mode;
    apply();
    Q_EMIT modeChanged();
}

void Appearance::apply()
{
    switch (m_mode) {
    case Mode::light: applyDark(false); break;
    case Mode::dark: applyDark(true); break;
    case Mode::system:
        applyDark(false);  // until the desktop answers
        // Asked after the light palette is set, since an answer that came at once would otherwise
        // be painted over.
        askDesktop();
        break;
    }
}

QPalette Appearance::palette(bool dark)
{
    QPalette p;
    if (dark) {
        const QColor window(0x2b, 0x2b, 0x2e), base(0x1e, 0x1e, 0x20), text(0xec, 0xec, 0xee);
        p.setColor(QPalette::Window, window);
        p.setColor(QPalette::WindowText, text);
        p.setColor(QPalette::Base, base);
        p.setColor(QPalette::AlternateBase, window);
        p.setColor(QPalette::ToolTipBase, base);
        p.setColor(QPalette::ToolTipText, text);
        p.setColor(QPalette::Text, text);
        p.setColor(QPalette::Button, window);
        p.setColor(QPalette::ButtonText, text);
        p.setColor(QPalette::BrightText, Qt::white);
        p.setColor(QPalette::Highlight, QColor(0x0a, 0x84, 0xff));
        p.setColor(QPalette::HighlightedText, Qt::white);
        p.setColor(QPalette::PlaceholderText, QColor(0x8e, 0x8e, 0x93));
        p.setColor(QPalette::Link, QColor(0x40, 0x9c, 0xff));
        // setColor() without a group writes every group, the disabled one included, so these greys
        // must follow the lines above or they would be lost.
        for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            p.setColor(QPalette::Disabled, role, QColor(0x6e, 0x6e, 0x73));
    } else {
        // Fusion's own light colours (the shell picks Fusion at start).
        const QColor window(0xef, 0xef, 0xef);
        // The arguments are window text, window, light, dark, mid, text and base, in that order.
        p = QPalette(Qt::black, window, Qt::white, QColor(0x9f, 0x9f, 0x9f), QColor(0xb8, 0xb8, 0xb8), Qt::black, Qt::white);
        p.setColor(QPalette::AlternateBase, QColor(0xf7, 0xf7, 0xf7));
        p.setColor(QPalette::ToolTipBase, QColor(0xff, 0xff, 0xdc));
        p.setColor(QPalette::ToolTipText, Qt::black);
        p.setColor(QPalette::Button, window);
        p.setColor(QPalette::ButtonText, Qt::black);
        p.setColor(QPalette::PlaceholderText, QColor(0x80, 0x80, 0x80));
        for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            p.setColor(QPalette::Disabled, role, QColor(0xbe, 0xbe, 0xbe));
        p.setColor(QPalette::Highlight, QColor(0x00, 0x7a, 0xff));
        p.setColor(QPalette::Link, QColor(0x00, 0x66, 0xcc));
    }
    return p;
}

void Appearance::applyDark(bool dark)
{
    // Recorded even without a GUI application, so isDark() follows the mode although no palette
    // can be set.
    m_dark = dark;
    if (!qGuiApp) return;
    QGuiApplication::setPalette(palette(dark));
}

void Appearance::askDesktop()
{
    if (!m_watching) {
        // Once for the object's life: a switch of the desktop's scheme is followed live.
        m_watching = true;
        ColorScheme::shared().watch(this, [this](ColorScheme::Preference preference) {
            // The watch stays on after a switch to light or dark, so the mode is tested at each
            // change.
            if (m_mode == Mode::system) applyDark(preference == ColorScheme::Preference::dark);
        });
    }
    ColorScheme::shared().ask(this, [this](ColorScheme::Preference preference) {
        if (m_mode != Mode::system) return;  // the user chose while the desktop was answering
        applyDark(preference == ColorScheme::Preference::dark);
    });
}
