#include "profiles/view/ChatsSettingsPane.h"

#include "app/Navigation.h"
#include "profiles/AboutYou.h"
#include "profiles/ChatsSettings.h"
#include "teamchat/TeamChatState.h"
#include "ui/FormSection.h"
#include "ui/ToggleSwitch.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// A label at the leading edge and its control at the trailing edge.
QWidget* trailing(const QString& label, QWidget* control)
{
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 2, 0, 2);
    auto* words = new QLabel(label, row);
    // The label names its control: a drop-down here is otherwise heard by its value.
    words->setBuddy(control);
    line->addWidget(words);
    line->addStretch(1);
    control->setParent(row);
    line->addWidget(control);
    return row;
}

// The note's editor: a few lines high, never under the least height.
class NoteEditor : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;
    QSize sizeHint() const override { return {400, ChatsSettings::aboutMinHeight + 24}; }
};

// Line and paragraph separators are how the editor holds a line break; the
// file gets plain line feeds and every other character as typed.
QString typed(const QPlainTextEdit* editor)
{
    QString text = editor->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}

}  // namespace

ChatsSettingsPane::ChatsSettingsPane(TeamChatState& state, QWidget* parent)
    : QWidget(parent), m_state(state), m_about(new AboutYou(this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(20);

    auto* note = new FormSection(ChatsSettings::aboutHeader(), this);
    m_editor = new NoteEditor;
    m_editor->setObjectName(QStringLiteral("aboutYou"));
    m_editor->setAccessibleName(ChatsSettings::aboutHeader());
    m_editor->setTabChangesFocus(true);  // Tab moves on, as from every other field
    m_editor->setMinimumHeight(ChatsSettings::aboutMinHeight);
    m_editor->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_editor->setFrameShape(QFrame::NoFrame);
    m_editor->setPlainText(m_about->text());
    note->addRow(m_editor);
    note->setFooter(ChatsSettings::aboutFooter());
    column->addWidget(note);
    // Connected after the file's text is in: showing the pane writes nothing.
    connect(m_editor, &QPlainTextEdit::textChanged, this, &ChatsSettingsPane::editorChanged);

    auto* looks = new FormSection({}, this);
    m_list = new QComboBox;
    m_list->setObjectName(QStringLiteral("chatList"));
    for (const auto& c : ChatsSettings::listChoices()) m_list->addItem(c.label);
    m_reactions = new QComboBox;
    m_reactions->setObjectName(QStringLiteral("reactions"));
    for (const auto& c : ChatsSettings::reactionChoices()) m_reactions->addItem(c.label);
    looks->addRow(trailing(ChatsSettings::listLabel(), m_list));
    looks->addRow(trailing(ChatsSettings::reactionsLabel(), m_reactions));
    looks->setFooter(ChatsSettings::stylesFooter());
    column->addWidget(looks);
    syncStyles();
    connect(m_list, &QComboBox::activated, this,
            [this](int i) { m_state.look().setListStyle(ChatsSettings::listChoices().value(i).value); });
    connect(m_reactions, &QComboBox::activated, this,
            [this](int i) { m_state.look().setReactionStyle(ChatsSettings::reactionChoices().value(i).value); });
    connect(&m_state.look(), &TeamChatLook::changed, this, &ChatsSettingsPane::syncStyles);

    auto* dock = new FormSection({}, this);
    m_floating = new ToggleSwitch;
    m_floating->setObjectName(QStringLiteral("floatingIcon"));
    m_floating->setAccessibleName(ChatsSettings::floatingLabel());
    dock->addRow(trailing(ChatsSettings::floatingLabel(), m_floating));
    m_open = new QPushButton(ChatsSettings::openLabel());
    m_open->setObjectName(QStringLiteral("openTeamChat"));
    auto* openRow = new QWidget;
    auto* openLine = new QHBoxLayout(openRow);
    openLine->setContentsMargins(0, 2, 0, 2);
    m_open->setParent(openRow);
    openLine->addWidget(m_open);
    openLine->addStretch(1);
    dock->addRow(openRow);
    dock->setFooter(ChatsSettings::floatingFooter());
    column->addWidget(dock);
    column->addStretch(1);
    syncFloating();
    // The switch shows what the dock holds after the click, which stays off without a dock.
    connect(m_floating, &QAbstractButton::clicked, this, [this](bool on) {
        Navigation::shared().setOverlayVisible(on);
        syncFloating();
    });
    connect(m_open, &QPushButton::clicked, this, [] { Navigation::shared().openTeamChat(); });
}

void ChatsSettingsPane::editorChanged()
{
    m_about->setText(typed(m_editor));
}

void ChatsSettingsPane::syncStyles()
{
    const QSignalBlocker a(m_list), b(m_reactions);
    m_list->setCurrentIndex(int(ChatsSettings::indexOf(m_state.look().listStyle())));
    m_reactions->setCurrentIndex(int(ChatsSettings::indexOf(m_state.look().reactionStyle())));
}

void ChatsSettingsPane::syncFloating()
{
    const QSignalBlocker block(m_floating);
    m_floating->setChecked(Navigation::shared().overlayVisible());
}

// The dock may have been shown or hidden elsewhere while the pane was away.
void ChatsSettingsPane::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    syncFloating();
}
