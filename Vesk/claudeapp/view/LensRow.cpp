#include "claudeapp/view/LensRow.h"

#include "agents/AgentStore.h"
#include "app/Navigation.h"
#include "app/Palette.h"
#include "claudeapp/DockActions.h"
#include "claudeapp/DockTiles.h"
#include "prompts/LensStore.h"
#include "ui/IconTile.h"
#include "ui/PaletteFollow.h"
#include "ui/Panel.h"
#include "ui/Symbols.h"
#include "ui/ToneColor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A menu button without the menu's arrow. Drawn by the style with the menu left out of
// its options: a style sheet would do the same, but loads the style-sheet machinery
// for the whole program on the dock's first show.
class ArrowlessButton : public QToolButton {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter p(this);
        QStyleOptionToolButton option;
        initStyleOption(&option);
        option.features &= ~(QStyleOptionToolButton::HasMenu | QStyleOptionToolButton::MenuButtonPopup);
        p.drawComplexControl(QStyle::CC_ToolButton, option);
    }
};

}  // namespace

LensRow::LensRow(const LensStore& lenses, AgentStore& agents, QWidget* parent)
    : QWidget(parent), m_lenses(lenses), m_agents(agents),
      m_icon(new IconTile(QStringLiteral("eyeglasses"), Palette::system(Palette::System::purple), 28)), m_mode(new QLabel),
      m_button(new ArrowlessButton)
{
    setFixedSize(width, height);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(8);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto* title = new QLabel(QStringLiteral("Lenses"));
    QFont medium = font();
    medium.setWeight(QFont::Medium);
    title->setFont(medium);
    QFont small = font();
    small.setPointSizeF(font().pointSizeF() * 0.85);
    m_caption = small;
    m_mode->setFont(small);
    // A long mode gives way to the menu button.
    m_mode->setMinimumWidth(0);
    m_mode->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    ToneColor::follow(m_mode, ToneColor::secondaryText());
    // The two lines sit together in the middle of the row.
    texts->addStretch(1);
    texts->addWidget(title);
    texts->addWidget(m_mode);
    texts->addStretch(1);
    row->addLayout(texts, 1);
    m_button->setAutoRaise(true);
    // In the text colour of the appearance of the moment, light or dark.
    PaletteFollow::follow(m_button, [button = m_button] {
        button->setIcon(Symbols::icon(QStringLiteral("chevron.down.circle"), button->palette().color(QPalette::WindowText), 16));
    });
    m_button->setIconSize(QSize(16, 16));
    // At its natural size: every point it does not take is the mode line's.
    m_button->setFixedSize(buttonSize, buttonSize);
    m_button->setToolTip(DockTiles::lensTip);
    m_button->setAccessibleName(QStringLiteral("Lenses"));
    m_button->setPopupMode(QToolButton::InstantPopup);
    m_button->setCursor(Qt::PointingHandCursor);
    auto* menu = new QMenu(m_button);
    // Read from the lens store each time it opens.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        menu->clear();
        for (QMenu* old : menu->findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) old->deleteLater();
        fill(menu);
    });
    m_button->setMenu(menu);
    row->addWidget(m_button, 0, Qt::AlignVCenter);
    connect(&agents, &AgentStore::modeChanged, this, &LensRow::refresh);
    refresh();
}

QString LensRow::symbol() const { return DockTiles::lensSymbol(m_agents.mode()); }

QString LensRow::modeText() const { return DockTiles::lensModeText(m_agents.mode()); }

void LensRow::refresh()
{
    m_icon->setSymbol(symbol());
    // The room beside the icon and the menu button. A mode too long for it is drawn
    // smaller, down to 0.8 of the caption size, before it ends in an ellipsis.
    const QString text = modeText();
    QFont font = m_caption;
    for (double scale = 1.0; scale > 0.79; scale -= 0.05) {
        font.setPointSizeF(m_caption.pointSizeF() * scale);
        if (QFontMetricsF(font).horizontalAdvance(text) <= textRoom) break;
    }
    m_mode->setFont(font);
    m_mode->setText(QFontMetrics(font).elidedText(text, Qt::ElideRight, textRoom));
    m_mode->setToolTip(modeText());
}

QMenu* LensRow::makeMenu(QWidget* parent) const
{
    auto* menu = new QMenu(parent);
    fill(menu);
    return menu;
}

void LensRow::fill(QMenu* menu) const
{
    const LensStore lenses = m_lenses;
    const DockTiles::LensMenu m = DockTiles::lensMenu(lenses.active().keys(),
                                                      [&](const QString& name) { return lenses.summary(name); },
                                                      m_agents.mode());
    menu->addSection(QStringLiteral("Paste into Claude"));
    const QColor text = palette().color(QPalette::WindowText);
    for (const DockTiles::LensItem& item : m.paste) {
        const QString name = *item.lens;
        QAction* a = menu->addAction(Symbols::icon(item.symbol, text, 16), item.text);
        QObject::connect(a, &QAction::triggered, a, [lenses, name] { DockActions::pasteLens(lenses, name); });
    }
    menu->addSeparator();
    QMenu* session = menu->addMenu(QStringLiteral("New session with…"));
    for (const QString& name : m.newSession) {
        QAction* a = session->addAction(name);
        QObject::connect(a, &QAction::triggered, a, [lenses, name] { DockActions::newSession(lenses, name); });
    }
    QMenu* window = menu->addMenu(QStringLiteral("New window with…"));
    for (const QString& name : m.newWindow) {
        QAction* a = window->addAction(name);
        QObject::connect(a, &QAction::triggered, a, [lenses, name] { lenses.openInNewWindow(name); });
    }
    QMenu* talk = menu->addMenu(QStringLiteral("Agents talk…"));
    AgentStore* agents = &m_agents;
    for (const DockTiles::LensItem& item : m.talk) {
        QAction* a = talk->addAction(item.text);
        a->setEnabled(item.enabled);
        const std::optional<QString> mode = item.lens;
        QObject::connect(a, &QAction::triggered, a, [agents, mode] { agents->setMode(mode); });
    }
    menu->addSeparator();
    QAction* edit = menu->addAction(QStringLiteral("Edit lenses…"));
    QObject::connect(edit, &QAction::triggered, edit, [] { Navigation::shared().openLenses(); });
}

void LensRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    Panel::paint(p, QRectF(rect()), 12, Palette::fill());
}
