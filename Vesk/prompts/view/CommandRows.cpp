/*
 * Builds widgets that are laid out once and filled later: a constructor makes the labels and
 * buttons, and set() puts the data in, as often as needed. The buttons read the item or command
 * the row holds at the moment of the click, so set() is all it takes to retarget them. Fonts are
 * derived from the widget's own through textFont(), and label colours go through tone(), which
 * keeps the chosen tone on the label itself and recolours it with the palette. text() gives back
 * what a row shows as one string, which CommandsView uses to list and find rows.
 */
#include "prompts/view/CommandRows.h"

#include "app/Palette.h"
#include "paste/PasterDelivery.h"
#include "prompts/CommandsContent.h"
#include "prompts/CommandsModel.h"
#include "ui/ClampedLabel.h"
#include "ui/LinkButton.h"
#include "ui/PaletteFollow.h"

#include <QApplication>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace CommandRows {

QFont textFont(const QWidget* widget, Text text)
{
    QFont f = widget->font();
    // Sizes are factors of this base: at 10 pt a caption is 8.5 and mono 9.5. A font set in pixels
    // reports -1 points, hence the fallback to 10, as a point size must be above zero.
    const qreal base = f.pointSizeF() > 0 ? f.pointSizeF() : 10.0;
    switch (text) {
    case Text::body: break;
    case Text::caption: f.setPointSizeF(base * 0.85); break;
    case Text::caption2: f.setPointSizeF(base * 0.78); break;
    case Text::mono: {
        // Starts from the system's fixed font, so of the widget's font only the size carries over.
        QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        mono.setPointSizeF(base * 0.95);
        return mono;
    }
    case Text::header:
        f.setPointSizeF(base * 0.85);
        f.setWeight(QFont::DemiBold);
        break;
    }
    return f;
}

namespace {

// Holds the label's current Tone as an int; being set at all also marks the label as already
// followed.
const char* const kToneProperty = "commandsTone";

void applyTone(QLabel* label, Tone tone)
{
    QPalette p = label->palette();
    const Palette::Tone t = Palette::tone(p);
    QColor c;
    switch (tone) {
    case Tone::primary:
        // Taken from the parent, since the label's own WindowText may still be the colour of an
        // earlier tone.
        c = (label->parentWidget() ? label->parentWidget()->palette() : QApplication::palette()).color(QPalette::WindowText);
        break;
    case Tone::secondary: c = Palette::secondary(t); break;
    case Tone::tertiary:
        c = Palette::secondary(t);
        c.setAlphaF(0.55f);
        break;
    case Tone::accent: c = p.color(QPalette::Highlight); break;
    }
    if (p.color(QPalette::WindowText) == c) return;
    p.setColor(QPalette::WindowText, c);
    label->setPalette(p);
}

}  // namespace

void tone(QLabel* label, Tone tone)
{
    // Read before the property is written below, which would make it valid on the first call too.
    const bool following = label->property(kToneProperty).isValid();
    label->setProperty(kToneProperty, int(tone));
    if (following) {
        applyTone(label, tone);
        return;
    }
    // Registers once per label; the callback looks the tone up again instead of capturing it, so a
    // later tone() call isn't undone by the next palette change.
    PaletteFollow::follow(label, [label] { applyTone(label, Tone(label->property(kToneProperty).toInt())); });
}

namespace {

QHBoxLayout* rowLayout(QWidget* row)
{
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 5, 16, 5);
    layout->setSpacing(10);
    return layout;
}

}  // namespace

Header::Header(QWidget* parent) : QWidget(parent), m_title(new QLabel(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 3);
    m_title->setFont(textFont(this, Text::header));
    tone(m_title, Tone::secondary);
    layout->addWidget(m_title);
}

void Header::set(const QString& title)
{
    if (m_title->text() != title) m_title->setText(title);
}

QString Header::text() const { return m_title->text(); }

MenuRow::MenuRow(QWidget* parent)
    : QWidget(parent), m_title(new QLabel(this)), m_keys(new QLabel(this)),
      m_run(new LinkButton(QStringLiteral("Run"), LinkButton::Ink::link, this))
{
    QHBoxLayout* layout = rowLayout(this);
    layout->addWidget(m_title);
    layout->addStretch(1);
    tone(m_keys, Tone::secondary);
    layout->addWidget(m_keys);
    layout->addWidget(m_run);
    // The row says nothing of a greyed-out item: Run presses it all the same.
    connect(m_run, &LinkButton::clicked, this, [this] { CommandsModel::run(m_item); });
}

void MenuRow::set(const MenuCommand& item)
{
    // Replaced even when the texts match: a fresh read brings a new element to press.
    m_item = item;
    if (m_title->text() != item.title) m_title->setText(item.title);
    if (m_keys->text() != item.keys) m_keys->setText(item.keys);
}

QString MenuRow::text() const
{
    return m_item.keys.isEmpty() ? m_item.title : m_item.title + QStringLiteral(" \u00B7 ") + m_item.keys;
}

CommandRow::CommandRow(QWidget* parent)
    : QWidget(parent), m_usage(new QLabel(this)), m_what(new ClampedLabel(3, QString(), this)), m_kind(new QLabel(this)),
      m_paste(new LinkButton(QStringLiteral("Paste"), LinkButton::Ink::link, this))
{
    QHBoxLayout* layout = rowLayout(this);
    m_usage->setFont(textFont(this, Text::mono));
    m_usage->setFixedWidth(kKeysColumn);
    m_usage->setWordWrap(true);
    m_usage->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_usage, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(m_what);
    m_kind->setFont(textFont(this, Text::caption2));
    texts->addWidget(m_kind);
    layout->addLayout(texts, 1);
    layout->addWidget(m_paste, 0, Qt::AlignTop);
    connect(m_paste, &LinkButton::clicked, this, [this] { PasterDelivery::pasteIntoClaude(CommandsContent::pasteText(m_command)); });
}

void CommandRow::set(const CodeCommand& command)
{
    // A new row holds a default CodeCommand that an incoming one could equal; the empty usage
    // label still lets that first fill through.
    if (command == m_command && !m_usage->text().isEmpty()) return;
    m_command = command;
    m_usage->setText(command.usage);
    m_what->setFullText(command.what);  // at most three lines
    const auto label = CommandsContent::kindLabel(command.kind);
    m_kind->setVisible(bool(label));
    if (label) {
        m_kind->setText(label->text);
        tone(m_kind, label->accent ? Tone::accent : Tone::secondary);
    }
    m_paste->setToolTip(CommandsContent::pasteHelp(command));
    // Every row has one: each is heard with the command it pastes.
    m_paste->setAccessibleName(QStringLiteral("Paste ") + command.usage);
}

QString CommandRow::text() const
{
    QString out = m_command.usage + QStringLiteral(" | ") + m_command.what;
    // Asks whether set() hid the label itself, not whether it is on screen, so the text is the
    // same in a tab that isn't showing. A hidden kind label may still hold an older text.
    if (m_kind->isVisibleTo(this)) out += QStringLiteral(" | ") + m_kind->text();
    return out;
}

KeyRow::KeyRow(QWidget* parent)
    : QWidget(parent), m_keys(new QLabel(this)), m_what(new QLabel(this)),
      m_custom(new QLabel(QStringLiteral("custom"), this))
{
    QHBoxLayout* layout = rowLayout(this);
    m_keys->setFont(textFont(this, Text::mono));
    m_keys->setFixedWidth(kKeysColumn);
    m_keys->setWordWrap(true);
    layout->addWidget(m_keys, 0, Qt::AlignTop);
    m_what->setWordWrap(true);
    layout->addWidget(m_what, 1, Qt::AlignTop);
    m_custom->setFont(textFont(this, Text::caption2));
    tone(m_custom, Tone::accent);
    layout->addWidget(m_custom, 0, Qt::AlignTop);
}

void KeyRow::set(const QString& keys, const QString& what, bool custom)
{
    if (m_keys->text() != keys) {
        m_keys->setText(keys);
        // The tone depends on the keys alone, so it is settled only when they change.
        tone(m_keys, CommandsContent::unbound(keys) ? Tone::tertiary : Tone::primary);
    }
    if (m_what->text() != what) m_what->setText(what);
    m_custom->setVisible(custom);
}

QString KeyRow::text() const
{
    QString out = m_keys->text() + QStringLiteral(" | ") + m_what->text();
    if (m_custom->isVisibleTo(this)) out += QStringLiteral(" | custom");
    return out;
}

}  // namespace CommandRows
