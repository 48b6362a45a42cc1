/*
 * Lays out the Lenses window in three columns (sets, the chosen set's lenses, the form) and
 * mirrors the editor in them. User actions call the editor, whose changed signal runs refresh,
 * which writes the editor's state back into the widgets. While it does so, m_filling is true, so
 * the selection and body handlers don't mistake the filling for the user's doing. Sets and table
 * are rebuilt only when a stored description of their contents differs. A palette change renews
 * the explicitly set colours, then refreshes.
 */
#include "prompts/view/LensWindowView.h"

#include "app/Palette.h"
#include "base/Text.h"
#include "prompts/LensEditor.h"
#include "ui/QuietSelection.h"
#include "ui/SecondaryLabel.h"
#include "ui/Symbols.h"

#include <QCheckBox>
#include <QEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QLabel* headline(const QString& text)
{
    auto* label = new QLabel(text);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

QLabel* hint(const QString& text)
{
    auto* label = new SecondaryLabel(text, nullptr, 0.85);
    label->setWordWrap(true);
    return label;
}

// Takes only the families of the system's fixed font and keeps the field's own size as the base,
// so both large fields grow alike: 12 points become 16.2.
QFont larger(QFont font, bool monospaced)
{
    if (monospaced) {
        const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setFamilies(fixed.families());
        font.setStyleHint(QFont::Monospace);
    }
    font.setPointSizeF(font.pointSizeF() * 1.35);
    return font;
}

// `words`: what a screen reader says for it; the icon alone says nothing.
QToolButton* symbolButton(const QString& symbol, const QString& words, const QString& help, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setAccessibleName(words);
    button->setIcon(Symbols::icon(symbol, Palette::secondary(Palette::tone(parent->palette())), 18));
    button->setToolTip(help);
    button->setAutoRaise(true);
    return button;
}

void setText(QLineEdit* field, const QString& text)
{
    // Setting a line edit's text moves its cursor to the end and drops its undo history. While the
    // user types, the editor hands back the same text, and the field must then be left alone.
    if (field->text() != text) field->setText(text);
}

}  // namespace

LensWindowView::LensWindowView(LensEditor& editor, QWidget* parent) : QWidget(parent), m_ed(editor)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setChildrenCollapsible(false);
    // The order fixes the column indexes: the form is 2, which alone gets a stretch factor and so
    // takes the extra width when the window grows.
    split->addWidget(makeSets());
    split->addWidget(makeList());
    split->addWidget(makeEditor());
    split->setStretchFactor(2, 1);
    split->setSizes({210, 320, 450});
    layout->addWidget(split);
    setMinimumSize(kMinimum);
    // Needs the columns to be built, since it colours the tinted ones, the Delete button and the
    // body. It comes before the first refresh.
    follow();
    connect(&m_ed, &LensEditor::changed, this, &LensWindowView::refresh);
    refresh();
}

QWidget* LensWindowView::makeSets()
{
    auto* column = new QWidget(this);
    column->setMinimumWidth(180);
    column->setMaximumWidth(260);
    column->setAutoFillBackground(true);
    // Remembered so that follow can set its background again when the palette changes.
    m_tinted << column;
    auto* v = new QVBoxLayout(column);
    v->setContentsMargins(8, 12, 8, 10);
    v->addWidget(new SecondaryLabel(QStringLiteral("Sets"), column, 0.85));
    m_sets = new QListWidget(column);
    m_sets->setAccessibleName(QStringLiteral("Sets"));
    m_sets->setFrameShape(QFrame::NoFrame);
    m_sets->setSelectionMode(QAbstractItemView::SingleSelection);
    m_sets->setAttribute(Qt::WA_MacShowFocusRect, false);
    v->addWidget(m_sets, 1);
    connect(m_sets, &QListWidget::itemSelectionChanged, this, [this] {
        // Refresh clears and selects rows too; those changes come from the editor and must not go
        // back to it.
        if (m_filling) return;
        const QList<QListWidgetItem*> picked = m_sets->selectedItems();
        // Clearing the selection changes nothing.
        if (picked.isEmpty()) return;
        // After this signal: choosing redraws the list that sent it.
        const QString set = picked.first()->data(Qt::UserRole).toString();
        // The name is captured by value, since the list item may be gone by the time the queued
        // call runs. With the editor as context, Qt drops the call if the editor is destroyed
        // first.
        QMetaObject::invokeMethod(&m_ed, [this, set] { m_ed.chooseSet(set); }, Qt::QueuedConnection);
    });
    auto* row = new QHBoxLayout;
    m_newSet = new QLineEdit(column);
    m_newSet->setPlaceholderText(QStringLiteral("New set"));
    m_newSet->setAccessibleName(QStringLiteral("New set's name"));
    // textEdited is sent for the user's typing but not for setText, so refreshing this field does
    // not call the editor back. The form's line edits rely on the same.
    connect(m_newSet, &QLineEdit::textEdited, &m_ed, &LensEditor::setNewSetName);
    m_makeSet = symbolButton(QStringLiteral("folder.badge.plus"), QStringLiteral("Make a set"), QStringLiteral("Make a set"), column);
    connect(m_makeSet, &QToolButton::clicked, &m_ed, &LensEditor::makeSet);
    // Return in the field does the same as the button.
    connect(m_newSet, &QLineEdit::returnPressed, &m_ed, &LensEditor::makeSet);
    row->addWidget(m_newSet, 1);
    row->addWidget(m_makeSet);
    v->addLayout(row);
    return column;
}

QWidget* LensWindowView::makeList()
{
    auto* column = new QWidget(this);
    column->setMinimumWidth(260);
    column->setMaximumWidth(420);
    auto* v = new QVBoxLayout(column);
    v->setContentsMargins(10, 12, 10, 10);
    auto* header = new QHBoxLayout;
    m_setTitle = headline(QString());
    m_newLens = new QToolButton(column);
    m_newLens->setText(QStringLiteral("+"));
    m_newLens->setToolTip(QStringLiteral("New lens"));
    m_newLens->setAccessibleName(QStringLiteral("New lens"));
    m_newLens->setAutoRaise(true);
    connect(m_newLens, &QToolButton::clicked, &m_ed, &LensEditor::newLens);
    header->addWidget(m_setTitle, 1);
    header->addWidget(m_newLens);
    v->addLayout(header);
    m_search = new QLineEdit(column);
    m_search->setPlaceholderText(QStringLiteral("Search"));
    m_search->setClearButtonEnabled(true);
    m_search->setAccessibleName(QStringLiteral("Search lenses"));
    // Unlike textEdited, this also fires when fillTable sets the field, but then it carries the
    // text the editor already holds.
    connect(m_search, &QLineEdit::textChanged, &m_ed, &LensEditor::setSearch);
    v->addWidget(m_search);
    m_table = new QTableWidget(0, 3, column);
    // The arrow keys move between the cells; Tab moves on, and does not stay in the table.
    m_table->setTabKeyNavigation(false);
    m_table->setAccessibleName(QStringLiteral("Lenses"));
    // Must be in place before fillTable selects rows through the same helper.
    QuietSelection::install(m_table);
    m_table->setHorizontalHeaderLabels({QStringLiteral("Abbreviation"), QStringLiteral("Name"), QStringLiteral("Summary")});
    m_table->verticalHeader()->hide();
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setShowGrid(false);
    m_table->setWordWrap(false);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->horizontalHeader()->setHighlightSections(false);
    m_table->setColumnWidth(0, 100);
    m_table->setColumnWidth(1, 90);
    m_table->horizontalHeader()->setMinimumSectionSize(70);
    connect(m_table, &QTableWidget::itemSelectionChanged, this, [this] {
        if (m_filling) return;
        const QList<QTableWidgetItem*> picked = m_table->selectedItems();
        // Here an empty selection does count, unlike in the sets: it goes to the editor as no
        // lens. Any cell of the row will do for the id, since fillTable stores it in all three.
        const std::optional<QString> id =
            picked.isEmpty() ? std::nullopt : std::optional<QString>(picked.first()->data(Qt::UserRole).toString());
        // Queued for the same reason as in the sets: choosing may refill the table that is still
        // sending this signal.
        QMetaObject::invokeMethod(&m_ed, [this, id] { m_ed.chooseLens(id); }, Qt::QueuedConnection);
    });
    v->addWidget(m_table, 1);
    m_empty = new SecondaryLabel(QString(), column);
    v->addWidget(m_empty);
    return column;
}

QWidget* LensWindowView::makeEditor()
{
    auto* column = new QWidget(this);
    column->setAutoFillBackground(true);
    m_tinted << column;
    auto* outer = new QVBoxLayout(column);
    outer->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(column);
    outer->addWidget(m_stack);

    auto* placeholder = new SecondaryLabel(QStringLiteral("Pick a lens, or + to make one."));
    placeholder->setAlignment(Qt::AlignCenter);
    // The first page added gets index 0 and the form, added at the end, index 1; showsForm and
    // fillForm count on this order.
    m_stack->addWidget(placeholder);

    auto* form = new QWidget;
    auto* v = new QVBoxLayout(form);
    v->setContentsMargins(16, 16, 16, 16);
    v->setSpacing(12);

    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    auto* abbrevGroup = new QVBoxLayout;
    abbrevGroup->setSpacing(4);
    abbrevGroup->addWidget(headline(QStringLiteral("Abbreviation")));
    m_abbrev = new QLineEdit;
    m_abbrev->setAccessibleName(QStringLiteral("Abbreviation"));
    m_abbrev->setFont(larger(m_abbrev->font(), true));
    // The field itself stops typing at the store's limit, so no longer abbreviation can be typed
    // or pasted here.
    m_abbrev->setMaxLength(LensStore::abbrevMost);
    connect(m_abbrev, &QLineEdit::textEdited, &m_ed, &LensEditor::editAbbrev);
    abbrevGroup->addWidget(m_abbrev);
    m_clash = new QLabel;
    m_clash->setWordWrap(true);
    QFont small = m_clash->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    m_clash->setFont(small);
    abbrevGroup->addWidget(m_clash);
    abbrevGroup->addStretch();
    auto* nameBox = new QWidget;
    nameBox->setFixedWidth(180);
    auto* nameGroup = new QVBoxLayout(nameBox);
    nameGroup->setContentsMargins(0, 0, 0, 0);
    nameGroup->setSpacing(4);
    nameGroup->addWidget(headline(QStringLiteral("Name")));
    m_name = new QLineEdit;
    m_name->setAccessibleName(QStringLiteral("Name"));
    m_name->setFont(larger(m_name->font(), false));
    m_name->setPlaceholderText(QStringLiteral("optional"));
    connect(m_name, &QLineEdit::textEdited, &m_ed, &LensEditor::editName);
    nameGroup->addWidget(m_name);
    nameGroup->addWidget(hint(QStringLiteral("Optional. For menus; empty uses the abbreviation")));
    nameGroup->addStretch();
    top->addLayout(abbrevGroup, 1);
    top->addWidget(nameBox, 0, Qt::AlignTop);
    v->addLayout(top);

    v->addWidget(headline(QStringLiteral("Summary")));
    m_summary = new QLineEdit;
    m_summary->setAccessibleName(QStringLiteral("Summary"));
    m_summary->setPlaceholderText(QStringLiteral("One line: what this lens does"));
    connect(m_summary, &QLineEdit::textEdited, &m_ed, &LensEditor::editSummary);
    v->addWidget(m_summary);

    v->addWidget(headline(QStringLiteral("Expansion")));
    m_body = new QPlainTextEdit;
    m_body->setAccessibleName(QStringLiteral("Expansion"));
    m_body->setObjectName(QStringLiteral("lensBody"));
    m_body->setTabChangesFocus(true);  // Tab moves on, as from every other field
    connect(m_body, &QPlainTextEdit::textChanged, this, [this] {
        // A plain text edit has no signal for the user's typing alone, so the flag tells typing
        // from fillForm's setPlainText.
        if (!m_filling) m_ed.editBody(m_body->toPlainText());
    });
    v->addWidget(m_body, 1);

    auto* counter = new QHBoxLayout;
    counter->addWidget(hint(QStringLiteral("Pastes exactly this. {n} counts up: img{n} → img1, img2…, back to 1 after five quiet minutes")), 1);
    m_restart = new QPushButton;
    QFont smaller = m_restart->font();
    smaller.setPointSizeF(smaller.pointSizeF() * 0.85);
    m_restart->setFont(smaller);
    connect(m_restart, &QPushButton::clicked, &m_ed, &LensEditor::restartCounter);
    counter->addWidget(m_restart, 0, Qt::AlignTop);
    v->addLayout(counter);

    m_builtIn = hint(QStringLiteral("A built-in lens. Saving makes your own copy in My lenses, which replaces it."));
    v->addWidget(m_builtIn);

    auto* buttons = new QHBoxLayout;
    m_save = new QPushButton(QStringLiteral("Save"));
    m_save->setDefault(true);
    connect(m_save, &QPushButton::clicked, &m_ed, &LensEditor::save);
    auto* shortcut = new QShortcut(QKeySequence::Save, form);
    connect(shortcut, &QShortcut::activated, this, [this] {
        // The shortcut does not know whether the Save button is enabled, so it asks the editor
        // itself.
        if (m_ed.canSave()) m_ed.save();
    });
    m_delete = new QPushButton(QStringLiteral("Delete"));
    // follow gives this button its red text through the palette.
    m_delete->setObjectName(QStringLiteral("destructive"));
    connect(m_delete, &QPushButton::clicked, &m_ed, &LensEditor::remove);
    m_use = new QToolButton;
    m_use->setText(QStringLiteral("Use"));
    // The button has no action of its own: a press opens the menu at once.
    m_use->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(m_use);
    menu->addAction(QStringLiteral("Paste into Claude"), &m_ed, &LensEditor::pasteIntoClaude);
    menu->addAction(QStringLiteral("New Claude session with it"), &m_ed, &LensEditor::newSessionWithIt);
    menu->addAction(QStringLiteral("New Claude window with it"), &m_ed, &LensEditor::newWindowWithIt);
    menu->addSeparator();
    menu->addAction(QStringLiteral("Agents talk this way"), &m_ed, &LensEditor::agentsTalkThisWay);
    m_use->setMenu(menu);
    buttons->addWidget(m_save);
    buttons->addWidget(m_delete);
    buttons->addStretch();
    buttons->addWidget(m_use);
    v->addLayout(buttons);

    m_typeHint = hint(QString());
    v->addWidget(m_typeHint);
    m_stack->addWidget(form);
    return column;
}

QCheckBox* LensWindowView::setSwitch(int row) const
{
    // Each row's widget holds a single check box, so the first one found is that set's switch. A
    // row without a widget gives null.
    QWidget* w = m_sets->itemWidget(m_sets->item(row));
    return w ? w->findChild<QCheckBox*>() : nullptr;
}

bool LensWindowView::showsForm() const
{
    return m_stack->currentIndex() == 1;
}

void LensWindowView::refresh()
{
    // Covers all three fills, since each may change a widget whose handler would otherwise report
    // to the editor. The flag is plain, not a counter, so a nested refresh would clear it too
    // early.
    m_filling = true;
    fillSets();
    fillTable();
    fillForm();
    m_filling = false;
}

void LensWindowView::fillSets()
{
    const LensStore& store = m_ed.store();
    const QStringList names = store.sets();
    const QSet<QString> off = LensStore::offSets();
    const QColor secondary = Palette::secondary(Palette::tone(palette()));
    // Rebuilt only when what it shows changed: a rebuild moves the list's current row,
    // which a screen reader hears as the row taking the focus.
    QStringList shape;
    // One line for each set: name, number of lenses, on or off, and a star for the chosen one. A
    // chosen set "work" with three lenses, switched on, gives "work", 3, 1 and * with tabs
    // between.
    for (const QString& name : names)
        shape << name + u'\t' + QString::number(store.lenses(name).size()) + u'\t' + (off.contains(name) ? u'0' : u'1')
                  + (name == m_ed.set() ? QStringLiteral("\t*") : QString());
    // The rows are painted in this colour, so a theme that changes it must force a rebuild.
    shape << secondary.name();
    // Done before the early return, because the name being typed is not part of the description
    // compared below.
    setText(m_newSet, m_ed.newSetName());
    if (shape == m_setsShown) return;
    m_setsShown = shape;
    // Also deletes the rows' widgets, so no pointer to a check box or label may be kept from one
    // rebuild to the next.
    m_sets->clear();
    for (const QString& name : names) {
        auto* item = new QListWidgetItem(m_sets);
        item->setData(Qt::UserRole, name);
        // The row is drawn by its widgets: heard as the set, its lenses and whether it is off.
        item->setData(Qt::AccessibleTextRole, name + QStringLiteral(", ") + ::Text::counted(store.lenses(name).size(), QStringLiteral("lens"), QStringLiteral("lenses")) +
                                                  (off.contains(name) ? QStringLiteral(", off") : QString()));
        auto* row = new QWidget;
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(4, 2, 6, 2);
        h->setSpacing(6);
        auto* on = new QCheckBox(row);
        // Set before the signal is connected, so that the starting state is not reported as a
        // switch by the user.
        on->setChecked(!off.contains(name));
        on->setToolTip(QStringLiteral("Off: its lenses don't paste or expand"));
        on->setAccessibleName(name);
        connect(on, &QCheckBox::toggled, this, [this, name](bool checked) {
            // Redrawn later: the box that sent this is still in its handler.
            QMetaObject::invokeMethod(&m_ed, [this, name, checked] { m_ed.setSetOn(name, checked); }, Qt::QueuedConnection);
        });
        auto* icon = new QLabel(row);
        // The built-in set gets a box, the others a folder.
        const QString symbol = name == LensStore::builtIn ? QStringLiteral("shippingbox") : QStringLiteral("folder");
        icon->setPixmap(Symbols::icon(symbol, palette().color(QPalette::WindowText), 16).pixmap(16, 16));
        auto* title = new QLabel(name, row);
        auto* count = new QLabel(QString::number(store.lenses(name).size()), row);
        QFont small = count->font();
        small.setPointSizeF(small.pointSizeF() * 0.85);
        count->setFont(small);
        QPalette p = count->palette();
        p.setColor(QPalette::WindowText, secondary);
        count->setPalette(p);
        h->addWidget(on);
        h->addWidget(icon);
        h->addWidget(title, 1);
        h->addWidget(count);
        // The list does not measure a row's widget by itself; without the hint the row would keep
        // the height of an empty item.
        item->setSizeHint(row->sizeHint());
        m_sets->setItemWidget(item, row);
        // Clearing the list lost the selection, so it is put back from the editor. m_filling keeps
        // this from counting as a choice.
        if (name == m_ed.set()) item->setSelected(true);
    }
}

void LensWindowView::fillTable()
{
    m_setTitle->setText(m_ed.set());
    // Only differing text is set, so the cursor stays put while the user types a search.
    setText(m_search, m_ed.search());
    const QList<Lens> shown = m_ed.shownLenses();
    const QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    const QColor secondary = Palette::secondary(Palette::tone(palette()));
    // As the sets: the table is filled again only when its rows changed, not at every
    // key typed in the form, which would have its row heard again and again.
    QStringList shape;
    for (const Lens& lens : shown)
        shape << lens.id() + u'\t' + m_ed.abbreviationCell(lens) + u'\t' + LensStore::parts(lens).summary.split(u'\n').value(0);
    // The selected id is included, so choosing another lens refills the table and moves the
    // selection with it. The colour is there for theme changes, as in the sets.
    shape << secondary.name() << (m_ed.selected() ? m_ed.selected()->id() : QString());
    const bool same = shape == m_tableShown;
    m_tableShown = shape;
    if (!same) {
        m_table->clearContents();
        // The row count is set before the cells, because setItem ignores a row that does not exist
        // yet.
        m_table->setRowCount(int(shown.size()));
    }
    for (int i = 0; i < shown.size() && !same; ++i) {
        const Lens& lens = shown[i];
        auto* abbrev = new QTableWidgetItem(m_ed.abbreviationCell(lens));
        abbrev->setFont(mono);
        auto* name = new QTableWidgetItem(lens.name);
        // A summary of several lines shows its first one; value(0) gives an empty cell rather than
        // failing when there is none.
        auto* summary = new QTableWidgetItem(LensStore::parts(lens).summary.split(u'\n').value(0));
        summary->setForeground(secondary);
        // The selection handler reads the id from whichever cell comes first, so every cell
        // carries it.
        for (QTableWidgetItem* cell : {abbrev, name, summary}) cell->setData(Qt::UserRole, lens.id());
        m_table->setItem(i, 0, abbrev);
        m_table->setItem(i, 1, name);
        m_table->setItem(i, 2, summary);
        if (m_ed.selected() && m_ed.selected()->id() == lens.id()) QuietSelection::select(m_table, m_table->model()->index(i, 0));
    }
    // With nothing selected in the editor, a refilled table must not keep a highlighted row. An
    // unchanged table is left as it is.
    if (!m_ed.selected() && !same) m_table->clearSelection();
    const QString empty = m_ed.emptyLine();
    m_empty->setText(empty);
    // An empty line would still take up room in the column, so the label is hidden with it.
    m_empty->setVisible(!empty.isEmpty());
}

void LensWindowView::fillForm()
{
    // Only the page is switched here; the fields below are filled even while the placeholder
    // shows, so nothing stale appears later.
    m_stack->setCurrentIndex(m_ed.showsForm() ? 1 : 0);
    setText(m_abbrev, m_ed.abbrev());
    m_abbrev->setPlaceholderText(m_ed.abbrevPlaceholder());
    setText(m_name, m_ed.name());
    setText(m_summary, m_ed.summary());
    // Setting the whole text resets the cursor and the undo history, so it is done only when the
    // editor's body really differs, as after another lens is picked.
    if (m_body->toPlainText() != m_ed.body()) m_body->setPlainText(m_ed.body());
    bool clash = false;
    // One call gives both the line and, through the pointer, whether it is a clash: red if so,
    // otherwise the quiet secondary colour.
    m_clash->setText(m_ed.clashLine(&clash));
    const QColor colour = clash ? Palette::system(Palette::System::red, Palette::tone(palette()))
                                : Palette::secondary(Palette::tone(palette()));
    m_clash->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    // Without a count there is nothing to restart and the button is hidden. With a count of 4 it
    // reads "Restart at 1 (now 4)".
    const auto count = m_ed.restartableCount();
    m_restart->setVisible(count.has_value());
    if (count) m_restart->setText(QStringLiteral("Restart at 1 (now %1)").arg(*count));
    m_builtIn->setVisible(m_ed.builtInHint());
    m_save->setEnabled(m_ed.canSave());
    m_delete->setVisible(m_ed.canDelete());
    // Its menu acts on the selected lens, so it is hidden while none is selected.
    m_use->setVisible(m_ed.selected().has_value());
    m_typeHint->setText(m_ed.typeHint());
}

void LensWindowView::follow()
{
    // These colours are written into palettes and a style sheet, which don't change with the theme
    // by themselves, so they are worked out again from the view's current tone.
    const Palette::Tone tone = Palette::tone(palette());
    for (QWidget* w : m_tinted) {
        QPalette p = w->palette();
        p.setColor(QPalette::Window, Palette::background(tone));
        w->setPalette(p);
    }
    QPalette red = m_delete->palette();
    red.setColor(QPalette::ButtonText, Palette::system(Palette::System::red, tone));
    m_delete->setPalette(red);
    // The object name limits the rule to the body field, so its border and padding don't spread to
    // the scroll bars inside it.
    m_body->setStyleSheet(QStringLiteral("QPlainTextEdit#lensBody { background: %1; border: 1px solid %2; border-radius: 6px; padding: 4px; }")
                              .arg(palette().color(QPalette::Base).name(), Palette::edge(tone).name()));
}

void LensWindowView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Setting colours can itself cause palette events, so the flag stops this branch from entering
    // itself.
    if (event->type() == QEvent::PaletteChange && !m_filling) {
        m_filling = true;
        follow();
        m_filling = false;
        // Called once the flag is down, as refresh raises and lowers it itself. Sets and table are
        // rebuilt if the secondary colour has changed, since both descriptions contain it.
        refresh();
    }
}
