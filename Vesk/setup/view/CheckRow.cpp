/*
 * Builds the widgets of one checklist row once, then shows new content by changing their texts and
 * visibility. set() is the way in for content: it stores what it was given and skips a call that
 * brings nothing new. Clicks leave as signals, so what a press, a copy or a reopen does is up to
 * the owner of the row.
 */
#include "setup/view/CheckRow.h"

#include "setup/view/SetupLook.h"
#include "setup/view/SetupMark.h"
#include "ui/LinkButton.h"
#include "ui/SecondaryLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Makes all parts up front, also those a given row may never need. Nothing is hidden here, so
// set() has to run before the row is first shown, or empty labels and an empty button would
// appear.
CheckRow::CheckRow(int lineSpacing, QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    m_mark = new SetupMark(this);
    row->addWidget(m_mark, 0, Qt::AlignTop);

    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(lineSpacing);
    auto* titleLine = new QHBoxLayout;
    titleLine->setContentsMargins(0, 0, 0, 0);
    titleLine->setSpacing(6);
    m_title = new QLabel(this);
    SetupLook::size(m_title, SetupLook::headline, QFont::Bold);
    titleLine->addWidget(m_title);
    m_optional = new SecondaryLabel(QStringLiteral("optional"), this);
    m_optional->setWordWrap(false);
    SetupLook::size(m_optional, SetupLook::caption);
    titleLine->addWidget(m_optional, 0, Qt::AlignBaseline);
    titleLine->addStretch();
    column->addLayout(titleLine);
    m_why = new SecondaryLabel({}, this);
    SetupLook::size(m_why, SetupLook::body);
    m_why->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(m_why);
    m_hint = new SecondaryLabel({}, this);
    SetupLook::size(m_hint, SetupLook::caption);
    column->addWidget(m_hint);

    // The command and its "Copy" link share a container, so set() hides both with one call.
    m_commandLine = new QWidget(this);
    auto* commandRow = new QHBoxLayout(m_commandLine);
    commandRow->setContentsMargins(0, 0, 0, 0);
    commandRow->setSpacing(6);
    m_command = new QLabel(m_commandLine);
    m_command->setFont(SetupLook::mono(SetupLook::caption));
    m_command->setTextInteractionFlags(Qt::TextSelectableByMouse);
    commandRow->addWidget(m_command);
    auto* copy = new LinkButton(QStringLiteral("Copy"), LinkButton::Ink::link, m_commandLine);
    SetupLook::size(copy, SetupLook::caption);
    // Reads m_shown at the click, so the signal carries the command of the latest set() and not
    // one from when the row was built.
    connect(copy, &QAbstractButton::clicked, this, [this] { Q_EMIT copied(m_shown.command); });
    commandRow->addWidget(copy);
    commandRow->addStretch();
    column->addWidget(m_commandLine);
    // The stretch of 1 gives the spare width to the texts; the mark and the trailing side keep
    // their own.
    row->addLayout(column, 1);

    m_trailing = new QWidget(this);
    auto* trailing = new QVBoxLayout(m_trailing);
    trailing->setContentsMargins(0, 0, 0, 0);
    trailing->setSpacing(6);
    m_button = new QPushButton(m_trailing);
    connect(m_button, &QPushButton::clicked, this, &CheckRow::pressed);
    trailing->addWidget(m_button, 0, Qt::AlignRight);
    m_waiting = new SecondaryLabel({}, m_trailing);
    m_waiting->setWordWrap(false);
    SetupLook::size(m_waiting, SetupLook::caption);
    trailing->addWidget(m_waiting, 0, Qt::AlignRight);
    m_reopen = new LinkButton(QStringLiteral("Turned on? Reopen"), LinkButton::Ink::link, m_trailing);
    SetupLook::size(m_reopen, SetupLook::caption);
    connect(m_reopen, &QAbstractButton::clicked, this, &CheckRow::reopenPressed);
    trailing->addWidget(m_reopen, 0, Qt::AlignRight);
    trailing->addStretch();
    row->addWidget(m_trailing, 0, Qt::AlignTop);
}

void CheckRow::set(const Shown& s)
{
    // m_first lets the first call through even when it equals a default Shown: the widgets have
    // not been matched to it yet, and the empty parts still have to be hidden.
    if (!m_first && s == m_shown) return;
    m_first = false;
    m_shown = s;
    m_mark->set(s.done, s.optional);
    m_title->setText(s.title);
    m_optional->setVisible(s.optional);
    m_why->setText(s.why);
    m_why->setVisible(!s.why.isEmpty());
    m_hint->setText(s.hint);
    // The explanation stays once the row is done; the hint and the command go.
    m_hint->setVisible(!s.hint.isEmpty() && !s.done);
    m_command->setText(s.command);
    m_commandLine->setVisible(!s.done && !s.command.isEmpty());
    // The waiting text wins over the button. Not done, with waiting "Checking" and button "Open",
    // gives waits true and hasButton false, so only the text shows. Once done, both are false and
    // the whole trailing side is hidden.
    const bool waits = !s.done && !s.waiting.isEmpty();
    const bool hasButton = !s.done && !waits && !s.button.isEmpty();
    m_waiting->setText(s.waiting);
    m_waiting->setVisible(waits);
    m_button->setText(s.button);
    m_button->setVisible(hasButton);
    // The link depends on the button: a row that is done, waiting or without button text ignores
    // reopen.
    m_reopen->setVisible(hasButton && s.reopen);
    m_trailing->setVisible(waits || hasButton);
}
