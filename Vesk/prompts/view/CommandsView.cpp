/*
 * Shows the commands window as a tab strip, a search field and three stacked pages, each with a
 * list of rows and a footnote. Input goes one way round: a control calls the model, the model
 * signals, and a slot here redraws from the model's state. The sync functions for the lists turn
 * the model's data into ordered string keys, hand them to List::sync to get the matching rows, and
 * then fill those with set(). The key's prefix decides the row's class, and the fills rely on that
 * when they cast.
 */
#include "prompts/view/CommandsView.h"

#include "agents/EngineStatus.h"
#include "prompts/CommandsContent.h"
#include "prompts/CommandsModel.h"
#include "prompts/view/CommandRows.h"
#include "ui/Divider.h"
#include "ui/KeyedRows.h"
#include "ui/NoteBar.h"
#include "ui/PaletteFollow.h"
#include "ui/Segments.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QStackedWidget>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <algorithm>

using namespace CommandRows;

// One scrolling list of rows kept by key: "s:" headings, "r:" rows.
struct CommandsView::List {
    QScrollArea* scroll;
    QVBoxLayout* column;
    KeyedRows<QWidget, QString> rows;
    QList<QWidget*> order;

    // rows starts on a null column because the layout exists only once the body has made the inner
    // widget; it is replaced at the end.
    explicit List(QWidget* parent) : scroll(new QScrollArea(parent)), column(nullptr), rows(nullptr)
    {
        scroll->setWidgetResizable(true);
        scroll->setFocusPolicy(Qt::NoFocus);  // the rows' buttons take the keyboard, not a filler around them
        scroll->setFrameShape(QFrame::NoFrame);
        auto* inner = new QWidget;
        column = new QVBoxLayout(inner);
        column->setContentsMargins(0, 4, 0, 8);
        column->setSpacing(0);
        column->addStretch(1);
        scroll->setWidget(inner);
        rows = KeyedRows<QWidget, QString>(column);
    }

    template <typename Make>
    void sync(const QStringList& keys, Make make)
    {
        order = rows.sync(keys, make);
    }
    QWidget* row(const QString& key) const { return rows.row(key); }
};

namespace {

QLabel* footnoteLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setWordWrap(true);
    label->setContentsMargins(8, 8, 8, 8);
    label->setFont(textFont(label, Text::caption));
    tone(label, Tone::secondary);
    return label;
}

QWidget* page(QWidget* parent, QVBoxLayout*& column)
{
    auto* body = new QWidget(parent);
    column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return body;
}

// The prefix fixes the class: "s:" gives Header, "m:" MenuRow, "c:" CommandRow, and whatever is
// left, in practice "k:", KeyRow. The sync functions static_cast by the same rule, so a new prefix
// needs a branch here and a matching cast there. The widget is made without a parent.
QWidget* makeRow(const QString& key)
{
    if (key.startsWith(QLatin1String("s:"))) return new Header;
    if (key.startsWith(QLatin1String("m:"))) return new MenuRow;
    if (key.startsWith(QLatin1String("c:"))) return new CommandRow;
    return new KeyRow;
}

QString rowText(QWidget* row)
{
    // The section sign keeps a heading apart from a row with the same words when rowNamed()
    // compares texts.
    if (auto* h = dynamic_cast<Header*>(row)) return QStringLiteral("\u00A7 ") + h->text();
    if (auto* m = dynamic_cast<MenuRow*>(row)) return m->text();
    if (auto* c = dynamic_cast<CommandRow*>(row)) return c->text();
    if (auto* k = dynamic_cast<KeyRow*>(row)) return k->text();
    return {};
}

}  // namespace

CommandsView::CommandsView(CommandsModel& model, QWidget* parent) : QWidget(parent), m_model(model)
{
    setMinimumSize(kMinimum);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(8);
    // Each tab's value is its index as text: the picked handler turns it back with toInt(), and
    // showTab() selects by the same string.
    QList<std::pair<QString, QString>> tabs;
    for (int i = 0; i < CommandsContent::tabTitles().size(); ++i)
        tabs.append({QString::number(i), CommandsContent::tabTitles()[i]});
    m_tabs = new Segments(tabs, header);
    m_tabs->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);  // the titles never clip
    row->addWidget(m_tabs, 0, Qt::AlignVCenter);
    row->addStretch(1);
    auto* refresh = new QPushButton(header);
    PaletteFollow::icon(refresh, QStringLiteral("arrow.down.circle"), 16);
    refresh->setToolTip(CommandsContent::refreshHelp());
    m_refresh = refresh;
    row->addWidget(m_refresh, 0, Qt::AlignVCenter);
    m_search = new QLineEdit(header);
    m_search->setAccessibleName(QStringLiteral("Search commands"));
    m_search->setPlaceholderText(CommandsContent::searchPlaceholder);
    m_search->setClearButtonEnabled(true);
    m_search->setFixedWidth(kSearchWidth);
    row->addWidget(m_search, 0, Qt::AlignVCenter);
    layout->addWidget(header);
    layout->addWidget(Divider::line(this));

    m_pages = new QStackedWidget(this);
    layout->addWidget(m_pages, 1);

    QVBoxLayout* column = nullptr;
    // The pages are added in tab order, as showTab() uses the tab's index as the page's index.
    m_appMenus = page(m_pages, column);
    // The hint sits in a box of its own: its margin stays with it when it hides.
    m_hintBox = new QWidget(m_appMenus);
    auto* hintColumn = new QVBoxLayout(m_hintBox);
    hintColumn->setContentsMargins(30, 30, 30, 30);
    m_hint = new QLabel(CommandsContent::openClaudeHint, m_hintBox);
    m_hint->setWordWrap(true);
    tone(m_hint, Tone::secondary);
    hintColumn->addWidget(m_hint);
    column->addWidget(m_hintBox);
    m_menuList = new List(m_appMenus);
    column->addWidget(m_menuList->scroll, 1);
    m_menusNote = footnoteLabel(m_appMenus);
    m_menusNote->setText(CommandsContent::menusFootnote);
    column->addWidget(m_menusNote);
    m_pages->addWidget(m_appMenus);

    // Claude Code's commands and keys come from the engine: without it, each page says so.
    const auto engineNote = [] { return EngineStatus::missing(); };
    m_codeCommands = page(m_pages, column);
    column->addWidget(new NoteBar(engineNote, m_codeCommands));
    m_commandList = new List(m_codeCommands);
    column->addWidget(m_commandList->scroll, 1);
    m_commandsNote = footnoteLabel(m_codeCommands);
    column->addWidget(m_commandsNote);
    m_pages->addWidget(m_codeCommands);

    m_codeKeys = page(m_pages, column);
    column->addWidget(new NoteBar(engineNote, m_codeKeys));
    m_keyList = new List(m_codeKeys);
    column->addWidget(m_keyList->scroll, 1);
    m_keysNote = footnoteLabel(m_codeKeys);
    column->addWidget(m_keysNote);
    m_pages->addWidget(m_codeKeys);

    connect(m_tabs, &Segments::picked, this, [this](const QString& value) { m_model.setTab(value.toInt()); });
    connect(m_refresh, &QAbstractButton::clicked, this, [this] { m_model.refreshFromDocs(); });
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) { m_model.setSearch(text); });

    connect(&m_model, &CommandsModel::tabChanged, this, &CommandsView::showTab);
    connect(&m_model, &CommandsModel::menusChanged, this, &CommandsView::syncMenus);
    connect(&m_model, &CommandsModel::docChanged, this, [this] {
        syncCommands();
        syncKeys();
    });
    connect(&m_model, &CommandsModel::refreshingChanged, this, &CommandsView::syncRefresh);
    connect(&m_model, &CommandsModel::searchChanged, this, [this] {
        // While the user types the texts already agree; setText() would move the cursor to the end
        // and drop the undo history.
        if (m_search->text() != m_model.search()) m_search->setText(m_model.search());
        syncMenus();
        syncCommands();
        syncKeys();
    });

    // The signals report later changes only, so the model's present state is drawn by hand here.
    m_search->setText(m_model.search());
    showTab();
    syncRefresh();
    syncMenus();
    syncCommands();
    syncKeys();
}

CommandsView::~CommandsView()
{
    // A List is a plain struct outside Qt's parent ownership, so it is freed here; its scroll area
    // is a child of a page and goes with the widget tree afterwards.
    delete m_menuList;
    delete m_commandList;
    delete m_keyList;
}

void CommandsView::showTab()
{
    const int tab = CommandsContent::tabIndex(m_model.tab());
    m_tabs->setCurrent(QString::number(tab));
    m_pages->setCurrentIndex(tab);
    // Refresh belongs to the Claude Code tabs.
    m_refresh->setVisible(tab != 0);
    // Comes after the Refresh button is shown or hidden, since its width counts in the room.
    fitSearch();
}

void CommandsView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitSearch();
}

void CommandsView::fitSearch()
{
    // 200 wide; narrower only where the tabs and Refresh leave it too little room.
    constexpr int margins = 2 * 12;
    // This and the margins repeat the header row's figures from the constructor and must change
    // with them.
    constexpr int spacing = 8;
    int room = width() - margins - m_tabs->sizeHint().width() - spacing;
    // isHidden() rather than isVisible(), which is false for every child until the window is
    // shown. With a width of 760, tabs of 380 and a Refresh of 150, the room is 760 - 24 - 380 - 8
    // = 348, less 158 = 190.
    if (!m_refresh->isHidden()) room -= m_refresh->sizeHint().width() + spacing;
    m_search->setFixedWidth(std::clamp(room, kSearchNarrowest, kSearchWidth));
}

void CommandsView::syncRefresh()
{
    m_refresh->setText(CommandsContent::refreshLabel(m_model.refreshing()));
    m_refresh->setEnabled(!m_model.refreshing());
}

void CommandsView::syncMenus()
{
    m_hintBox->setVisible(!m_model.claudeRunning());
    const QList<CommandsContent::MenuSection> sections = CommandsContent::menuSections(m_model.menus(), m_model.search());
    QStringList keys;
    // Runs parallel to keys: null for a heading, else a pointer into sections, which therefore has
    // to stay alive and unchanged to the end of the function.
    QList<const MenuCommand*> items;
    for (const auto& section : sections) {
        keys << QStringLiteral("s:") + section.title;
        items << nullptr;
        for (const MenuCommand& item : section.items) {
            // Ids are new on every read, so these keys match between two searches of one read but
            // not between two reads.
            keys << QStringLiteral("m:") + item.id.toString();
            items << &item;
        }
    }
    m_menuList->sync(keys, makeRow);
    int s = 0;
    // Filled by position, which needs order to line up with keys one to one. A section of two
    // items gives a null and two pointers: the null sets the heading from sections[s] and moves s
    // on to the next section.
    for (qsizetype i = 0; i < m_menuList->order.size(); ++i) {
        if (items[i]) static_cast<MenuRow*>(m_menuList->order[i])->set(*items[i]);
        else static_cast<Header*>(m_menuList->order[i])->set(sections[s++].title);
    }
}

void CommandsView::syncCommands()
{
    const QList<CodeCommand> shown = CommandsContent::shownCommands(m_model.code(), m_model.search());
    QStringList keys;
    for (const CodeCommand& c : shown) keys << QStringLiteral("c:") + c.name;
    m_commandList->sync(keys, makeRow);
    // A name listed twice shows once, as its first entry.
    QSet<QString> seen;
    for (qsizetype i = 0; i < shown.size(); ++i)
        if (!seen.contains(keys[i])) {
            seen.insert(keys[i]);
            // Looked up by key, as order is shorter than shown when a name repeats: for a, b, a
            // the third entry is skipped and row a keeps the first one's data.
            static_cast<CommandRow*>(m_commandList->row(keys[i]))->set(shown[i]);
        }
    m_commandsNote->setText(m_model.docNote());
    // Hidden when empty, or the label's margins would leave a blank strip under the list.
    m_commandsNote->setVisible(!m_model.docNote().isEmpty());
}

void CommandsView::syncKeys()
{
    const QList<CommandsContent::KeySection> sections =
        CommandsContent::keySections(m_model.quick(), m_model.actions(), m_model.search());
    QStringList keys;
    // The content's KeyRow, plain data; the unqualified KeyRow further down is the widget.
    QList<const CommandsContent::KeyRow*> rows;
    QList<QString> titles;
    for (const auto& section : sections) {
        keys << QStringLiteral("s:") + section.title;
        rows << nullptr;
        titles << section.title;
        for (const auto& row : section.rows) {
            // The title is part of the key so that one id in two sections makes two rows.
            keys << QStringLiteral("k:") + section.title + QLatin1Char('\n') + row.id;
            rows << &row;
            titles << QString();
        }
    }
    m_keyList->sync(keys, makeRow);
    // A key listed twice shows once, as its first entry.
    QSet<QString> seen;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        if (seen.contains(keys[i])) continue;
        seen.insert(keys[i]);
        QWidget* row = m_keyList->row(keys[i]);
        if (rows[i]) static_cast<KeyRow*>(row)->set(rows[i]->keys, rows[i]->what, rows[i]->custom);
        else static_cast<Header*>(row)->set(titles[i]);
    }
    m_keysNote->setText(m_model.docNote());
    m_keysNote->setVisible(!m_model.docNote().isEmpty());
}

QLabel* CommandsView::footnote(int tab) const
{
    switch (CommandsContent::tabIndex(tab)) {
    case 0: return m_menusNote;
    case 1: return m_commandsNote;
    default: return m_keysNote;
    }
}

QStringList CommandsView::shownRows() const
{
    const List* list = nullptr;
    switch (CommandsContent::tabIndex(m_model.tab())) {
    case 0: list = m_menuList; break;
    case 1: list = m_commandList; break;
    default: list = m_keyList; break;
    }
    QStringList out;
    for (QWidget* row : list->order) out << rowText(row);
    return out;
}

// Searches the lists of all three tabs in tab order, showing or not, and gives the first match;
// null when there is none.
QWidget* CommandsView::rowNamed(const QString& text) const
{
    for (const List* list : {m_menuList, m_commandList, m_keyList})
        for (QWidget* row : list->order)
            if (rowText(row) == text) return row;
    return nullptr;
}
