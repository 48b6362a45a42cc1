/*
 * Edits a repeat interval as a number and a unit, and reports user changes through edited(). The
 * unit's key lives in the combo's item data and its shown word in the item text, so words() can
 * reword the list for the count without changing what unit() answers.
 */
#include "missions/view/CustomRepeat.h"

#include "missions/MissionDraft.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>

namespace {
// The order matters: setValues() falls back to index 1, which is hours.
const QStringList units{QStringLiteral("minutes"), QStringLiteral("hours"), QStringLiteral("days")};
}

CustomRepeat::CustomRepeat(bool labelled, QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    if (labelled) {
        row->addWidget(new QLabel(QStringLiteral("Every"), this));
        row->addStretch(1);
    }
    m_n = new QSpinBox(this);
    m_n->setObjectName(QStringLiteral("customN"));
    // A count outside 1 to 365 is clamped by the spin box, so n() stays in that range.
    m_n->setRange(1, 365);
    m_n->setAlignment(Qt::AlignRight);
    m_n->setLocale(QLocale());
    m_n->setMinimumWidth(44 + 24);
    row->addWidget(m_n);
    m_unit = new QComboBox(this);
    m_unit->setObjectName(QStringLiteral("customUnit"));
    m_unit->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    for (const QString& unit : units) m_unit->addItem(unit, unit);
    row->addWidget(m_unit);

    connect(m_n, &QSpinBox::valueChanged, this, [this] {
        words();
        Q_EMIT edited(n(), unit());
    });
    connect(m_unit, &QComboBox::activated, this, [this] {
        words();
        Q_EMIT edited(n(), unit());
    });
    words();
}

void CustomRepeat::setValues(int n, const QString& unit)
{
    // valueChanged also fires for changes made in code; unblocked, showing a draft would report
    // itself as an edit. The blocked handler can't run words() either, hence the call at the end.
    const QSignalBlocker a(m_n);
    const QSignalBlocker b(m_unit);
    if (m_n->value() != n) m_n->setValue(n);
    const int index = m_unit->findData(unit);
    // An unknown stored unit counts as hours, as the built schedule reads it.
    m_unit->setCurrentIndex(index >= 0 ? index : 1);
    words();
}

int CustomRepeat::n() const
{
    return m_n->value();
}

QString CustomRepeat::unit() const
{
    return m_unit->currentData().toString();
}

void CustomRepeat::words()
{
    for (int i = 0; i < m_unit->count(); ++i)
        m_unit->setItemText(i, MissionDraft::unitWord(m_unit->itemData(i).toString(), m_n->value()));
    setToolTip(MissionDraft::customHelp(unit()));
}
