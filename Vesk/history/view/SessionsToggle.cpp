/*
 * Flips the history window between all columns and two, by click or by shortcut. The button keeps
 * no state of its own: flip() writes to the model, and the model's change signal leads to
 * refresh(), which sets the wording.
 */
#include "history/view/SessionsToggle.h"

#include "app/Palette.h"
#include "history/HistoryModel.h"
#include "ui/PaletteFollow.h"
#include "ui/Symbols.h"

#include <QShortcut>

// One chord, not a sequence. On macOS Qt takes CTRL as Command and META as Control.
QKeySequence SessionsToggle::keys() { return QKeySequence(Qt::CTRL | Qt::META | Qt::Key_S); }

QString SessionsToggle::tooltipFor(bool allColumns)
{
    return (allColumns ? QStringLiteral("Hide the sessions (") : QStringLiteral("Show the sessions (")) +
           keys().toString(QKeySequence::NativeText) + QLatin1Char(')');
}

SessionsToggle::SessionsToggle(HistoryModel& model, QWidget* parent) : QToolButton(parent), m_model(model)
{
    setAutoRaise(true);
    setFixedSize(40, 28);
    setIconSize(QSize(16, 16));
    PaletteFollow::icon(this, QStringLiteral("sidebar.left"), 16);
    auto* shortcut = new QShortcut(keys(), this);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, &SessionsToggle::flip);
    connect(this, &QToolButton::clicked, this, &SessionsToggle::flip);
    // Following the model rather than the click keeps the wording right when something else
    // changes the columns.
    connect(&model, &HistoryModel::changed, this, [this](HistoryModel::Field f) {
        if (f == HistoryModel::Field::columns) refresh();
    });
    refresh();
}

// Whatever the columns are, if not all of them show, this shows all.
void SessionsToggle::flip()
{
    const bool all = m_model.columns() == HistoryModel::Columns::all;
    m_model.setColumns(all ? HistoryModel::Columns::doubleColumn : HistoryModel::Columns::all);
}

void SessionsToggle::refresh()
{
    const bool all = m_model.columns() == HistoryModel::Columns::all;
    setToolTip(tooltipFor(all));
    setAccessibleName(all ? QStringLiteral("Hide the sessions") : QStringLiteral("Show the sessions"));
}
