/*
 * Builds a fixed hint in the constructor: a line of explanation, then a row with the reset
 * command, a button that copies it and one that reopens the program. The command is fetched once,
 * so the text on display and the text copied are the same string. Nothing is refreshed later; the
 * labels keep what they got when built.
 */
#include "setup/view/ResetHint.h"

#include "app/AppName.h"
#include "app/Palette.h"
#include "app/Permissions.h"
#include "platform/Clipboard.h"
#include "setup/WelcomeModel.h"
#include "setup/view/SetupLook.h"
#include "ui/Panel.h"
#include "ui/SecondaryLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The command on a faint rounded fill.
class CommandChip final : public QLabel {
public:
    CommandChip(const QString& text, QWidget* parent) : QLabel(text, parent)
    {
        setFont(SetupLook::mono(SetupLook::caption));
        setTextInteractionFlags(Qt::TextSelectableByMouse);
        setContentsMargins(8, 4, 8, 4);
        setWordWrap(true);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter p(this);
        QColor fill = Palette::secondary(Palette::tone(palette()));
        fill.setAlphaF(0.12f);
        Panel::paint(p, QRectF(rect()), 6, fill);
        // The painter must end before QLabel paints, since Qt allows one active painter per
        // widget. Filling first puts the text on top of the fill.
        p.end();
        QLabel::paintEvent(event);
    }
};

}  // namespace

ResetHint::ResetHint(QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(36, 0, 0, 0);
    column->setSpacing(6);
    auto* text = new SecondaryLabel(WelcomeModel::resetText(), this);
    SetupLook::size(text, SetupLook::caption);
    column->addWidget(text);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    const QString command = Permissions::resetCommand();
    // The stretch of 1 gives spare width to the command, so the buttons keep their natural size.
    row->addWidget(new CommandChip(command, this), 1);
    auto* copy = new QPushButton(QStringLiteral("Copy"), this);
    connect(copy, &QPushButton::clicked, this, [command] { Clipboard::shared().setText(command); });
    row->addWidget(copy);
    auto* reopen = new QPushButton(QStringLiteral("Reopen ") + AppName::shown(), this);
    connect(reopen, &QPushButton::clicked, this, [] { Permissions::reopen(); });
    row->addWidget(reopen);
    column->addLayout(row);
}
