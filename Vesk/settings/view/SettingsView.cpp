/*
 * Shows the settings panes beside a sidebar, with the shared SettingsNav holding which pane is
 * selected. A picked row sets the navigator, whose paneChanged signal leads to followNav(), which
 * marks the row, sets the title and brings up the form. Forms are built by paneWidget() on first
 * use and kept by pane in two hashes. Changes in settings, features, labs or appearance go to
 * refresh(), which updates the sidebar and the forms built so far.
 */
#include "settings/view/SettingsView.h"

#include "app/AppName.h"
#include "app/Appearance.h"
#include "app/Features.h"
#include "app/Mirel.h"
#include "platform/Alerts.h"
#include "app/SettingsNav.h"
#include "platform/Defaults.h"
#include "settings/LabsState.h"
#include "settings/Location.h"
#include "settings/MacAccess.h"
#include "settings/view/AssistantPane.h"
#include "settings/view/ChiefPane.h"
#include "settings/view/DockPane.h"
#include "settings/view/FeaturesPane.h"
#include "settings/view/GeneralPane.h"
#include "settings/view/LocationPane.h"
#include "settings/view/LensesPane.h"
#include "settings/view/ModelsPane.h"
#include "settings/view/PackageTrackingSection.h"
#include "settings/view/ScreenshotsPane.h"
#include "settings/view/SettingsPanes.h"
#include "settings/view/ToolboxPane.h"
#include "settings/view/VoicePane.h"
#include "setup/Setup.h"
#include "telegram/Telegram.h"
#include "ui/IconTile.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

constexpr int tileSize = 22;

QIcon tileIcon(SettingsPane pane, Palette::Tone tone, qreal ratio)
{
    // The pixmap is sized in device pixels: at a ratio of 2 it is 44 by 44. Setting the ratio
    // before painting lets the painter still work in 22 by 22 units.
    QPixmap picture(QSize(tileSize, tileSize) * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor colour = pane.color() ? Palette::system(*pane.color(), tone) : Palette::gray(142, 142, tone);
    const std::optional<qreal> fit = pane == SettingsPane::chats ? std::optional<qreal>(0.6) : std::nullopt;
    IconTile::paintTile(&p, QRectF(0, 0, tileSize, tileSize), pane.icon(), colour, fit);
    return QIcon(picture);
}

int key(SettingsPane pane) { return int(SettingsPane::Value(pane)); }

}  // namespace

// m_bindings is built from *m_labs, so m_labs must stay declared before it in the class. An empty
// `uvFound` is replaced by a lookup of uv, which makes the stored function callable in either
// case.
SettingsView::SettingsView(SettingsBindings::Effects effects, std::function<bool()> uvFound, QWidget* parent)
    : QWidget(parent), m_labs(new LabsState(this)), m_bindings(*m_labs, std::move(effects)),
      m_uvFound(uvFound ? std::move(uvFound) : std::function<bool()>([] { return Setup::found(QStringLiteral("uv")); }))
{
    setMinimumSize(680, 440);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    m_sidebar = new QListWidget(this);
    m_sidebar->setObjectName(QStringLiteral("settingsSidebar"));
    m_sidebar->setAccessibleName(QStringLiteral("Panes"));
    m_sidebar->setMinimumWidth(sidebarMin);
    m_sidebar->setMaximumWidth(sidebarMax);
    m_sidebar->setIconSize(QSize(tileSize, tileSize));
    m_sidebar->setSpacing(1);
    m_sidebar->setFrameShape(QFrame::NoFrame);
    m_sidebar->setSelectionMode(QAbstractItemView::SingleSelection);
    row->addWidget(m_sidebar);
    // The sidebar gets no share of extra width; the detail side, with stretch 1, takes it.
    row->setStretch(0, 0);

    auto* detail = new QWidget(this);
    auto* column = new QVBoxLayout(detail);
    column->setContentsMargins(0, 14, 0, 0);
    column->setSpacing(4);
    m_title = new QLabel(detail);
    QFont f = m_title->font();
    f.setPointSizeF(f.pointSizeF() * 1.35);
    f.setWeight(QFont::Bold);
    m_title->setFont(f);
    m_title->setContentsMargins(20, 0, 20, 0);
    column->addWidget(m_title);
    m_stack = new QStackedWidget(detail);
    column->addWidget(m_stack, 1);
    row->addWidget(detail, 1);

    SettingsNav& nav = SettingsNav::shared();
    // A picked row moves the navigator. The current row alone does not: the list
    // makes its first row current when the window gives it the keyboard, which
    // would throw away a pane the sidebar does not list.
    connect(m_sidebar, &QListWidget::itemSelectionChanged, this, [this] {
        // The row number is used as an index into m_listed, so the sidebar's rows and that list
        // must keep the same order. An empty selection gives -1 and leaves the navigator as it is.
        const QList<QListWidgetItem*> picked = m_sidebar->selectedItems();
        const int at = picked.isEmpty() ? -1 : m_sidebar->row(picked.first());
        if (at >= 0 && at < m_listed.size()) SettingsNav::shared().setPane(m_listed[at]);
    });
    connect(&nav, &SettingsNav::paneChanged, this, &SettingsView::followNav);
    connect(m_labs, &LabsState::versionChanged, this, &SettingsView::refresh);
    connect(&Features::shared(), &Features::versionChanged, this, &SettingsView::refresh);
    connect(&Appearance::shared(), &Appearance::modeChanged, this, &SettingsView::refresh);
    connect(&Defaults::shared(), &Defaults::changed, this, &SettingsView::refresh);
    // The sidebar is filled first because followNav() finds its row through m_listed. Forcing
    // makes sure the first fill happens even if the list of panes is empty.
    fillSidebar(true);
    followNav();
    resize(760, 560);
    m_sidebar->resize(sidebarIdeal, m_sidebar->height());
}

SettingsView::~SettingsView() = default;

QString SettingsView::title() const { return m_title->text(); }

SettingsPane SettingsView::shownPane() const
{
    return SettingsNav::shared().pane().value_or(SettingsPane(SettingsPane::general));
}

void SettingsView::fillSidebar(bool force)
{
    const QList<SettingsPane> panes = SettingsPane::visible();
    // Skipping an unchanged list spares the icons from being painted again on every settings
    // change. `force` is for when the panes are the same but their colours are not.
    if (!force && panes == m_listed) return;
    // Clearing and filling move the selection; unblocked, that would reach the navigator as if the
    // user had picked a row.
    const QSignalBlocker quiet(m_sidebar);
    m_sidebar->clear();
    m_listed = panes;
    const Palette::Tone tone = Palette::tone(palette());
    const qreal ratio = devicePixelRatioF();
    for (SettingsPane pane : panes) {
        auto* item = new QListWidgetItem(tileIcon(pane, tone, ratio), pane.title(), m_sidebar);
        item->setData(Qt::UserRole, pane.rawValue());
        item->setSizeHint(QSize(sidebarIdeal - 8, 30));
    }
    const std::optional<SettingsPane> picked = SettingsNav::shared().pane();
    // No picked pane, or one the sidebar does not list, gives -1 and so no current row.
    m_sidebar->setCurrentRow(picked ? int(m_listed.indexOf(*picked)) : -1);
}

void SettingsView::followNav()
{
    const std::optional<SettingsPane> picked = SettingsNav::shared().pane();
    {
        // A pane the sidebar does not list still shows, with no row picked.
        const QSignalBlocker quiet(m_sidebar);
        const int at = picked ? int(m_listed.indexOf(*picked)) : -1;
        m_sidebar->setCurrentRow(at);
        // The current row and the selection are separate states in Qt, so the selection is cleared
        // on its own as well.
        if (at < 0) m_sidebar->clearSelection();
    }
    const SettingsPane pane = shownPane();
    m_title->setText(pane.title());
    // Called for its effect: it builds the form if needed and enters its scroll area in m_scrolls,
    // where the next line looks it up.
    paneWidget(pane);
    m_stack->setCurrentWidget(m_scrolls.value(key(pane)));
}

// A missing entry reads as null and means the pane was not built yet. The scroll area takes
// ownership of the form and the stack that of the scroll area, so the hashes hold plain pointers
// that nobody else may delete.
QWidget* SettingsView::paneWidget(SettingsPane pane)
{
    if (QWidget* form = m_forms.value(key(pane))) return form;
    auto* scroll = new QScrollArea(m_stack);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);  // the pane's controls take the keyboard, not a filler around them
    // The form follows the viewport's width, so long labels wrap; with the horizontal bar off,
    // anything wider is cut.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QWidget* form = build(pane);
    scroll->setWidget(form);
    m_stack->addWidget(scroll);
    m_scrolls.insert(key(pane), scroll);
    m_forms.insert(key(pane), form);
    return form;
}

// The forms are made without a parent, as the scroll area in paneWidget() adopts them. The panes
// named here come first, so a factory registered for one of them is not used.
QWidget* SettingsView::build(SettingsPane pane)
{
    switch (pane) {
    case SettingsPane::general: return new GeneralPane(m_bindings);
    case SettingsPane::features: return new FeaturesPane(m_bindings);
    case SettingsPane::dock: return new DockPane();
    case SettingsPane::lenses: return new LensesPane(*m_labs);
    case SettingsPane::screenshots: return new ScreenshotsPane();
    case SettingsPane::voice: return new VoicePane(m_uvFound);
    case SettingsPane::models: return new ModelsPane(m_bindings);
    case SettingsPane::toolbox: return new ToolboxPane();
    case SettingsPane::tracking: return new PackageTrackingSection();
    case SettingsPane::telegram: return new AssistantPane();
    case SettingsPane::location: return new LocationPane(Location::shared());
    case SettingsPane::chief: return new ChiefPane(m_bindings, MacAccess::shared());
    default: break;
    }
    if (const SettingsPanes::Factory make = SettingsPanes::factory(pane)) return make(nullptr);
    return new PaneForm();  // its content comes with its own part
}

void SettingsView::confirmDisconnect()
{
    Alerts::Alert alert;
    alert.message = QStringLiteral("Disconnect this bot?");
    alert.informative = Mirel::name() + QStringLiteral(" stops answering it, and ") + AppName::shown()
                        + QStringLiteral(" forgets its token and owner (they go to the Trash). The bot stays in "
                                         "Telegram; you can set it up again any time.");
    alert.buttons = {QStringLiteral("Disconnect"), QStringLiteral("Cancel")};
    // The answer is compared with 0, the place of "Disconnect" in `buttons`, so the two must
    // change together. Any other answer leaves the bot connected.
    if (Alerts::shared().show(alert) == 0) Telegram::disconnect();
}

// Hidden forms are updated too, so a pane is current when it is shown again. Panes from a factory
// that are not a PaneForm are passed over and have to follow changes themselves. The shown pane
// stays even if the sidebar no longer lists it.
void SettingsView::refresh()
{
    fillSidebar(false);
    for (QWidget* form : std::as_const(m_forms))
        if (auto* pane = qobject_cast<PaneForm*>(form)) pane->refresh();
}

void SettingsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    MacAccess::shared().refresh();  // calendar and mail permissions, read again
}

void SettingsView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The tile icons are pixmaps painted for one light or dark tone, so a new palette needs them
    // painted again although the panes are the same.
    if (event->type() == QEvent::PaletteChange) fillSidebar(true);
}
