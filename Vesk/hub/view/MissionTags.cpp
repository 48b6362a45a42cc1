/*
 * Shows a mission's kind and team as two coloured chips. The constructor makes both empty and
 * setMission() fills them; changeEvent() runs it again with the kept mission.
 */
#include "hub/view/MissionTags.h"

#include "app/Palette.h"
#include "hub/MissionFacts.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

QLabel* MissionTags::chip(const QString& text, const QColor& color)
{
    auto* label = new QLabel;
    QFont f = label->font();
    f.setPixelSize(11);
    f.setWeight(QFont::DemiBold);
    label->setFont(f);
    paint(label, text, color);
    return label;
}

void MissionTags::paint(QLabel* chip, const QString& text, const QColor& color)
{
    chip->setText(text);
    QColor fill = color;
    fill.setAlphaF(0.15);
    // Half the chip's height, which is the text plus 2px of padding above and below: a 13px font
    // height gives (13 + 4) / 2 = 8.
    const int radius = (QFontMetrics(chip->font()).height() + 4) / 2;
    // HexArgb keeps the alpha, which a plain name() would drop, leaving the fill solid.
    chip->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: %3px; padding: 2px 7px; }")
                            .arg(color.name(QColor::HexArgb), fill.name(QColor::HexArgb))
                            .arg(radius));
}

MissionTags::MissionTags(const std::optional<Mission>& mission, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("missionTags"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    m_kind = chip({}, Palette::orbit());
    m_kind->setObjectName(QStringLiteral("kind"));
    row->addWidget(m_kind, 0, Qt::AlignVCenter);
    m_team = chip({}, Palette::secondary());
    m_team->setObjectName(QStringLiteral("team"));
    row->addWidget(m_team, 0, Qt::AlignVCenter);
    m_mission = mission;
    setMission(mission);
}

void MissionTags::setMission(const std::optional<Mission>& mission)
{
    m_mission = mission;
    const Palette::Tone tone = Palette::tone(palette());
    paint(m_kind, MissionFacts::kindText(mission), Palette::colorOfKind(mission ? mission->kind : std::nullopt, tone));
    const QString team = MissionFacts::teamText(mission);
    paint(m_team, team, Palette::secondary(tone));
    // An empty text would still show as a small padded capsule.
    m_team->setVisible(!team.isEmpty());
}

void MissionTags::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The style sheets hold fixed colours and don't follow the palette, so a change between light
    // and dark needs them written again.
    if (event->type() == QEvent::PaletteChange) setMission(m_mission);
}
