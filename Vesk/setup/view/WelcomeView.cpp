/*
 * Shows the welcome model as a column of rows and passes the user's presses back to it. The
 * constructor makes the widgets once; after that refresh() copies the model's state into them,
 * each time the model reports a change. Showing the view starts the model and hiding it stops it.
 * The view does not close its window: it emits finished() and leaves the rest to the listener.
 */
#include "setup/view/WelcomeView.h"

#include "app/Permissions.h"
#include "setup/WelcomeModel.h"
#include "setup/view/CheckRow.h"
#include "setup/view/ResetHint.h"
#include "setup/view/SetupLook.h"
#include "ui/SecondaryLabel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

WelcomeView::WelcomeView(WelcomeModel& model, QWidget* parent) : QWidget(parent), m_model(model)
{
    setFixedWidth(width);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    column->addWidget(header());

    // The rows this edition shows never change while the window lives.
    for (const WelcomeModel::Row& r : m_model.rows()) {
        auto* row = new CheckRow(4, this);
        row->setObjectName(r.id);
        // Copied, since the lambda outlives the row it was read from.
        const QString id = r.id;
        connect(row, &CheckRow::pressed, this, [this, id] {
            if (id == QLatin1String("accessibility")) m_model.permissions().fix(Permissions::Which::accessibility);
            else if (id == QLatin1String("screen")) m_model.permissions().fix(Permissions::Which::screen);
            else {
                // Any id but the two above lands here, so one press asks for both microphone and
                // speech.
                m_model.askMic();
                m_model.askSpeech();
            }
        });
        connect(row, &CheckRow::reopenPressed, this, [] { Permissions::reopen(); });
        m_rows << row;
        column->addWidget(row);
        if (id == QLatin1String("accessibility")) {
            // Without an accessibility row this stays null, which is why refresh() tests it.
            m_reset = new ResetHint(this);
            column->addWidget(m_reset);
        }
    }
    m_note = new SecondaryLabel(WelcomeModel::note(), this);
    SetupLook::size(m_note, SetupLook::caption);
    // Decided once: refresh() leaves the note alone.
    m_note->setVisible(m_model.noteShown());
    column->addWidget(m_note);

    auto* footer = new QHBoxLayout;
    footer->addStretch();
    m_close = new QPushButton(this);
    m_close->setDefault(true);
    m_close->setAutoDefault(true);
    // Asked at the click, so the answer is the model's state then, not the one the button's text
    // was drawn from.
    connect(m_close, &QPushButton::clicked, this, [this] { Q_EMIT finished(m_model.allNeeded()); });
    footer->addWidget(m_close);
    column->addLayout(footer);

    connect(&m_model, &WelcomeModel::changed, this, &WelcomeView::refresh);
    refresh();
}

QWidget* WelcomeView::header() { return SetupLook::header(WelcomeModel::heading(), WelcomeModel::intro(), this); }

CheckRow* WelcomeView::row(const QString& id) const
{
    for (CheckRow* r : m_rows)
        if (r->objectName() == id) return r;
    return nullptr;
}

void WelcomeView::refresh()
{
    for (const WelcomeModel::Row& r : m_model.rows()) {
        CheckRow* w = row(r.id);
        // A row with no widget from construction is skipped.
        if (!w) continue;
        CheckRow::Shown s;
        s.done = r.done;
        s.optional = r.optional;
        s.title = r.title;
        s.why = r.why;
        s.hint = r.hint;
        s.button = r.button;
        s.reopen = r.reopen;
        w->set(s);
    }
    if (m_reset) m_reset->setVisible(m_model.resetHintShown());
    m_close->setText(m_model.footer());
}

void WelcomeView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_model.start();
}

void WelcomeView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_model.stop();
}
