/*
 * Builds the row from left to right once, in the constructor; later calls only relabel the switch
 * or append a control. The checkbox and the shared default are tied both ways: a toggle writes the
 * default, and a watch on the default sets the checkbox. That keeps several headers in step
 * without their knowing each other.
 */
#include "reports/view/ListHeader.h"

#include "reports/ListShelf.h"
#include "reports/view/RunStyle.h"
#include "platform/Defaults.h"
#include "ui/IconTile.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

ListHeader::ListHeader(const QString& icon, const QColor& colour, const QString& title, const std::optional<QString>& note,
                       QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("header"));
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(12, 12, 12, 12);
    m_row->setSpacing(10);
    auto* tile = new IconTile(icon, colour, 30);
    tile->setObjectName(QStringLiteral("tile"));
    m_row->addWidget(tile, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* heading = RunStyle::label(title, RunStyle::scaled(font(), 1.3, QFont::Bold));
    heading->setObjectName(QStringLiteral("title"));
    texts->addWidget(heading);
    if (note) {
        auto* line = RunStyle::label(*note, RunStyle::caption(font()), ToneColor::secondary());
        line->setObjectName(QStringLiteral("note"));
        line->setWordWrap(true);
        texts->addWidget(line);
    }
    // The texts take all spare width, which pushes the switch and any trailing controls to the
    // right edge.
    m_row->addLayout(texts, 1);

    m_switch = new QCheckBox;
    m_switch->setObjectName(QStringLiteral("archived"));
    m_switch->setFont(RunStyle::caption(font()));
    // Set before toggled is connected, so taking over the stored value writes nothing back.
    m_switch->setChecked(Defaults::shared().get(ListShelf::showArchived));
    m_switch->hide();
    m_row->addWidget(m_switch, 0, Qt::AlignVCenter);
    connect(m_switch, &QCheckBox::toggled, this, [](bool on) { Defaults::shared().set(ListShelf::showArchived, on); });
    // setChecked() emits toggled only on a real change, so the echo of this header's own write
    // ends here.
    Defaults::shared().watch(ListShelf::showArchived, this, [this](bool on) { m_switch->setChecked(on); });
}

void ListHeader::setSwitchText(const std::optional<QString>& text)
{
    if (text) m_switch->setText(*text);
    m_switch->setVisible(bool(text));
}

void ListHeader::addTrailing(QWidget* widget) { m_row->addWidget(widget, 0, Qt::AlignVCenter); }
