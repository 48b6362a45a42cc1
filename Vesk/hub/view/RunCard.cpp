/*
 * Builds a report card's widgets once and refills them each time show() is handed a report. Clicks
 * go out through the caller's callbacks and change none of the card's stored values, so a flipped
 * or newly rated report appears only when the owner calls show() again with the changed entry.
 * What show() stored is also what the header's getters return.
 */
#include "hub/view/RunCard.h"

#include "app/Palette.h"
#include "ui/SecondaryLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

RunCard::RunCard(Actions actions, QWidget* parent) : QWidget(parent), m_actions(std::move(actions))
{
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(12, 10, 12, 10);
    v->setSpacing(6);
    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    m_open = new QToolButton;
    m_open->setObjectName(QStringLiteral("open"));
    m_open->setAutoRaise(true);
    m_open->setFixedSize(16, 16);
    // A caller may leave a callback out. Calling an empty std::function throws
    // std::bad_function_call, so each click tests its own first.
    connect(m_open, &QToolButton::clicked, this, [this] { if (m_actions.flip) m_actions.flip(); });
    top->addWidget(m_open);
    m_first = new QLabel;
    m_first->setObjectName(QStringLiteral("firstLine"));
    QFont f = m_first->font();
    f.setWeight(QFont::DemiBold);
    m_first->setFont(f);
    // With the Ignored policy the text's length has no say in the layout, so a long first line is
    // cut off at the width the stretch leaves instead of widening the card.
    m_first->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    top->addWidget(m_first, 1);
    m_meta = new SecondaryLabel(QString(), nullptr, 0.85);
    m_meta->setWordWrap(false);
    top->addWidget(m_meta);
    v->addLayout(top);
    m_body = new QLabel;
    m_body->setWordWrap(true);
    m_body->setTextInteractionFlags(Qt::TextSelectableByMouse);
    v->addWidget(m_body);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_useful = new QPushButton(QStringLiteral("👍"));
    m_not = new QPushButton(QStringLiteral("👎"));
    m_reply = new QPushButton(QStringLiteral("Reply"));
    m_reply->setObjectName(QStringLiteral("reply"));
    for (QPushButton* b : {m_useful, m_not, m_reply}) {
        b->setFlat(true);
        buttons->addWidget(b);
    }
    connect(m_useful, &QPushButton::clicked, this, [this] { if (m_actions.rate) m_actions.rate(QStringLiteral("useful")); });
    connect(m_not, &QPushButton::clicked, this, [this] { if (m_actions.rate) m_actions.rate(QStringLiteral("not")); });
    connect(m_reply, &QPushButton::clicked, this, [this] { if (m_actions.reply) m_actions.reply(QString()); });
    v->addLayout(buttons);
}

void RunCard::show(const MissionPage::Entry& entry, const QString& mission, const QMap<QString, QString>& ccSources)
{
    // m_drawn lets the first call through even when its values equal the default-constructed
    // members; otherwise the labels would stay blank.
    if (m_drawn && entry == m_entry && mission == m_mission && ccSources == m_ccSources) return;
    m_drawn = true;
    m_entry = entry;
    m_mission = mission;
    m_ccSources = ccSources;
    const Run& run = entry.run;
    const QString result = run.result().value_or(QString()).trimmed();
    // The result is already trimmed, so leading blank lines can't yield an empty title. With no
    // result the question stands in, and with neither the run's id does.
    const QString first = result.isEmpty() ? run.question : result.section(QLatin1Char('\n'), 0, 0);
    m_first->setText(first.isEmpty() ? run.id : first);
    // Author Ann, no kind, status done and one cc member Bo read "Ann · pull · done · cc Bo".
    QStringList meta{entry.author, run.kind.value_or(QStringLiteral("pull")), run.status};
    QStringList cc;
    for (const auto& member : entry.cc) cc << member.first;
    if (!cc.isEmpty()) meta << QStringLiteral("cc ") + cc.join(QStringLiteral(", "));
    m_meta->setText(meta.join(QStringLiteral(" · ")));
    m_body->setText(result);
    m_body->setVisible(entry.open && !result.isEmpty());
    m_open->setArrowType(entry.open ? Qt::DownArrow : Qt::RightArrow);
    const std::optional<QString> rating = run.rating();
    // A missing rating equals neither string, so both buttons are then set up.
    m_useful->setDown(rating == QStringLiteral("useful"));
    m_not->setDown(rating == QStringLiteral("not"));
}

void RunCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Palette::fill(Palette::tone(palette())));
    p.drawRoundedRect(QRectF(rect()), 10, 10);
}
