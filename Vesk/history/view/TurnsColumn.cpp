/*
 * Shows the middle column as a stack of three pages and keeps its lists in step with the model.
 * sync() picks the page, then syncPins(), syncSession() and syncTurns() hand rows with unique keys
 * to KeyedItems. Selection runs both ways: a click goes to the model through HistoryLook, while a
 * model change is shown by showTurnSelection() and showPinSelection(). m_syncing is the guard
 * between the two: while it is set, the list and tab handlers ignore what the code itself changes.
 * A change of pick or find position takes a short path without a full sync.
 */
#include "history/view/TurnsColumn.h"

#include "app/Palette.h"
#include "history/HistoryLook.h"
#include "history/HistoryMenus.h"
#include "history/HistoryModel.h"
#include "history/SessionActions.h"
#include "history/view/FindBar.h"
#include "history/view/HistoryMenuView.h"
#include "history/view/ImagesGrid.h"
#include "history/view/KeyedItems.h"
#include "ui/Divider.h"
#include "ui/PaletteFollow.h"
#include "ui/QuietSelection.h"
#include "history/view/SymbolLabel.h"
#include "history/view/TurnsDelegate.h"
#include "platform/Defaults.h"
#include "ui/Symbols.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

using D = TurnsDelegate;

namespace {

// One line, cut in the middle when it does not fit.
class MiddleLabel : public QLabel {
public:
    using QLabel::QLabel;
    void setFullText(const QString& text)
    {
        // The full text is kept apart because the label's own text is the shortened one; eliding
        // that again after a resize could never bring back the lost middle.
        m_full = text;
        setToolTip(text);
        elide();
    }
    // A label that does not wrap asks for the width of its text as its minimum. Reporting 10
    // instead lets the column become narrower than the text, and elide() then shortens it.
    QSize minimumSizeHint() const override { return {10, QLabel::minimumSizeHint().height()}; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        elide();
    }

private:
    void elide() { setText(fontMetrics().elidedText(m_full, Qt::ElideMiddle, qMax(10, width()))); }
    QString m_full;
};

// Scales the point size and leaves the base font as it was: 13 points at 0.85 give 11.05. Bold
// here means DemiBold.
QFont scaled(const QFont& base, qreal scale, bool bold = false)
{
    QFont f = base;
    f.setPointSizeF(base.pointSizeF() * scale);
    if (bold) f.setWeight(QFont::DemiBold);
    return f;
}

void secondary(QWidget* w) { PaletteFollow::secondary(w); }

QStandardItem* plainItem()
{
    auto* item = new QStandardItem;
    // A QStandardItem is editable by default, and a double click would open an editor on the row.
    item->setEditable(false);
    return item;
}

// Writes a role only when its value differs, so an unchanged row sends no dataChanged and needs no
// repaint. A new item returns an invalid QVariant, which differs even from 0 or false, so these
// are stored as well.
void setIf(QStandardItem* item, const QVariant& value, int role)
{
    if (item->data(role) != value) item->setData(value, role);
}

}  // namespace

// The order of the addWidget calls fixes the page numbers that sync() and syncSession() switch to:
// pinned answers 0, session 1, "Pick a session" 2, and within the session turns 0, images 1. A
// page added in between would shift them.
TurnsColumn::TurnsColumn(HistoryModel& model, QWidget* parent) : QWidget(parent), m_model(model)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_pages = new QStackedWidget(this);
    layout->addWidget(m_pages);

    // The pinned answers.
    auto* pinsPage = new QWidget(m_pages);
    auto* pinsLayout = new QVBoxLayout(pinsPage);
    pinsLayout->setContentsMargins(0, 0, 0, 0);
    pinsLayout->setSpacing(0);
    auto* pinsHeader = new QWidget(pinsPage);
    auto* pinsHeaderLayout = new QVBoxLayout(pinsHeader);
    pinsHeaderLayout->setContentsMargins(12, 12, 12, 12);
    pinsHeaderLayout->setSpacing(4);
    auto* pinsTitle = new QLabel(QStringLiteral("Pinned answers"), pinsHeader);
    pinsTitle->setFont(scaled(font(), 1.0, true));
    auto* pinsNote = new QLabel(QStringLiteral("Your pinned prompts and answers, newest pin first. Each keeps its own copy."), pinsHeader);
    pinsNote->setFont(scaled(font(), 0.85));
    pinsNote->setWordWrap(true);
    secondary(pinsNote);
    pinsHeaderLayout->addWidget(pinsTitle);
    pinsHeaderLayout->addWidget(pinsNote);
    pinsLayout->addWidget(pinsHeader);
    pinsLayout->addWidget(Divider::faint(pinsPage));
    m_pins = new QListView(pinsPage);
    m_pins->setAccessibleName(QStringLiteral("Pinned answers"));
    QuietSelection::install(m_pins);
    m_pinItems = new QStandardItemModel(m_pins);
    // The model has to be set before the selection signal is connected below, because setModel()
    // gives the view a new selection model. The same holds for m_turns.
    m_pins->setModel(m_pinItems);
    m_pins->setItemDelegate(new TurnsDelegate(m_pins));
    m_pins->setFrameShape(QFrame::NoFrame);
    m_pins->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pins->setContextMenuPolicy(Qt::CustomContextMenu);
    m_pins->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    pinsLayout->addWidget(m_pins, 1);
    m_pages->addWidget(pinsPage);
    connect(m_pins->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        // While m_syncing is set the selection is being changed by this class to match the model;
        // passing it back would overwrite the pick with an in-between state.
        if (m_syncing) return;
        const QModelIndexList now = m_pins->selectionModel()->selectedIndexes();
        // An emptied selection is passed on too, as nullopt.
        HistoryLook::selectPin(m_model, now.isEmpty() ? std::nullopt : std::optional(now.first().data(D::ValueRole).toString()));
    });
    connect(m_pins, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        const QModelIndex index = m_pins->indexAt(at);
        if (!index.isValid()) return;
        // The row holds just the id, so the pin itself is looked up again in the model. If no pin
        // has that id any more, no menu opens.
        for (const PinnedTurn& pin : m_model.pinnedTurns()) {
            if (pin.id() != index.data(D::ValueRole).toString()) continue;
            QMenu menu;
            HistoryMenuView::fill(&menu, HistoryMenus::pinnedAnswer(m_model, pin));
            // A scroll area reports this position in the coordinates of its viewport, so it is
            // mapped from there and not from the list widget.
            menu.exec(m_pins->viewport()->mapToGlobal(at));
            return;
        }
    });

    // The session.
    auto* sessionPage = new QWidget(m_pages);
    auto* sessionLayout = new QVBoxLayout(sessionPage);
    sessionLayout->setContentsMargins(0, 0, 0, 0);
    sessionLayout->setSpacing(0);
    auto* header = new QWidget(sessionPage);
    auto* headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(12, 12, 12, 12);
    headerLayout->setSpacing(6);
    auto* titleRow = new QHBoxLayout;
    m_title = new QLabel(header);
    m_title->setFont(scaled(font(), 1.0, true));
    m_title->setWordWrap(true);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setMaximumHeight(QFontMetrics(m_title->font()).lineSpacing() * 2);  // at most two lines
    m_pin = new QToolButton(header);
    m_pin->setAutoRaise(true);
    titleRow->addWidget(m_title, 1, Qt::AlignTop);
    titleRow->addWidget(m_pin, 0, Qt::AlignTop);
    headerLayout->addLayout(titleRow);
    auto* project = new MiddleLabel(header);
    project->setTextFormat(Qt::PlainText);
    project->setFont(scaled(font(), 0.85));
    secondary(project);
    // Held as a plain QLabel because MiddleLabel is local to this file. syncSession() casts it
    // back, so this member must always point to a MiddleLabel.
    m_project = project;
    headerLayout->addWidget(m_project);
    m_tokens = new QWidget(header);
    auto* tokensLayout = new QHBoxLayout(m_tokens);
    tokensLayout->setContentsMargins(0, 0, 0, 0);
    tokensLayout->setSpacing(10);
    // The three labels start without text; syncSession() fills them from the session's token line.
    m_requests = new SymbolLabel(QStringLiteral("arrow.left.arrow.right"), {}, m_tokens);
    m_out = new SymbolLabel(QStringLiteral("text.cursor"), {}, m_tokens);
    m_in = new SymbolLabel(QStringLiteral("tray.and.arrow.down"), {}, m_tokens);
    for (SymbolLabel* l : {m_requests, m_out, m_in}) {
        l->setScale(0.85);
        tokensLayout->addWidget(l);
    }
    tokensLayout->addStretch(1);
    headerLayout->addWidget(m_tokens);
    m_tabs = new QTabBar(header);
    // Both tabs are added before currentChanged is connected. The first addTab() makes its tab
    // current and emits that signal, which would otherwise set the model's tab to 0 during
    // construction.
    m_tabs->addTab(QString());
    m_tabs->addTab(QString());
    m_tabs->setExpanding(true);
    m_tabs->setDrawBase(false);
    headerLayout->addWidget(m_tabs);
    sessionLayout->addWidget(header);
    sessionLayout->addWidget(Divider::faint(sessionPage));
    connect(m_pin, &QToolButton::clicked, this, [this] {
        if (m_model.selected()) m_model.togglePin(*m_model.selected());
    });
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
        if (m_syncing) return;
        // Goes to the model alone. The page below the tabs is switched by syncSession(), which
        // reads the tab back from there.
        m_model.setTab(index);
    });

    m_tabPages = new QStackedWidget(sessionPage);
    auto* turnsPage = new QWidget(m_tabPages);
    auto* turnsLayout = new QVBoxLayout(turnsPage);
    turnsLayout->setContentsMargins(0, 0, 0, 0);
    turnsLayout->setSpacing(0);
    m_find = new FindBar(model, turnsPage);
    turnsLayout->addWidget(m_find);
    m_turns = new QTreeView(turnsPage);
    m_turns->setAccessibleName(QStringLiteral("Turns"));
    QuietSelection::install(m_turns);
    m_turnItems = new QStandardItemModel(m_turns);
    m_turns->setModel(m_turnItems);
    m_turns->setItemDelegate(new TurnsDelegate(m_turns));
    m_turns->setHeaderHidden(true);
    // A two-level tree made to look like a flat list with section headings: no arrows, no
    // indentation, and no way for the user to fold a section. syncTurns() opens the sections by
    // code.
    m_turns->setRootIsDecorated(false);
    m_turns->setIndentation(0);
    m_turns->setItemsExpandable(false);
    m_turns->setFrameShape(QFrame::NoFrame);
    m_turns->setSelectionMode(QAbstractItemView::SingleSelection);
    m_turns->setContextMenuPolicy(Qt::CustomContextMenu);
    m_turns->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    turnsLayout->addWidget(m_turns, 1);
    m_tabPages->addWidget(turnsPage);
    m_images = new ImagesGrid(model, m_tabPages);
    m_tabPages->addWidget(m_images);
    sessionLayout->addWidget(m_tabPages, 1);
    m_pages->addWidget(sessionPage);
    connect(m_turns->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (m_syncing) return;
        const QModelIndexList now = m_turns->selectionModel()->selectedIndexes();
        HistoryLook::selectTurn(m_model, now.isEmpty() ? std::nullopt : std::optional(now.first().data(D::ValueRole).toString()));
    });
    connect(m_turns, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        const QModelIndex index = m_turns->indexAt(at);
        // Section headers are rows as well but have no turn behind them, so they get no menu.
        if (!index.isValid() || D::Kind(index.data(D::KindRole).toInt()) != D::Kind::turn) return;
        const int at_ = index.data(Qt::UserRole + 60).toInt();
        // The position was stored by the last syncTurns(), and the model's list may have become
        // shorter since. A position outside it opens no menu.
        if (at_ < 0 || at_ >= m_model.turns().size()) return;
        QMenu menu;
        HistoryMenuView::fill(&menu, HistoryMenus::turnRow(m_model, m_model.turns()[at_], index.data(D::PinRole).toBool(),
                                                          Defaults::shared().get(SessionActions::devTools)));
        menu.exec(m_turns->viewport()->mapToGlobal(at));
    });

    // Nothing picked.
    auto* pick = new QLabel(QStringLiteral("Pick a session"), m_pages);
    pick->setAlignment(Qt::AlignCenter);
    secondary(pick);
    m_pages->addWidget(pick);

    // The pin icon is a picture drawn in a palette colour, so it has to be drawn again when the
    // palette changes; syncSession() does that.
    PaletteFollow::follow(m_pin, [this] { m_sync.request(); });
    connect(&model, &HistoryModel::changed, this, [this](HistoryModel::Field f) {
        using F = HistoryModel::Field;
        switch (f) {
        case F::findIndex:
            // The last position is remembered so that the list scrolls when the find position
            // really moves, and not on a repeated signal. Without a find text or a picked turn
            // nothing scrolls, but the position is still recorded.
            if (m_model.findIndex() != m_lastFindIndex) {
                m_lastFindIndex = m_model.findIndex();
                if (m_model.turn() && !m_model.find().isEmpty()) scrollToTurn(false);
            }
            break;
        case F::turn:
        // A new pick leaves the rows as they are, so moving the selection is enough. The fields
        // further down can change rows, header or page and request a full sync.
        case F::turnTag: showTurnSelection(); break;
        case F::pinnedPick: showPinSelection(); break;
        case F::showPinnedTurns:
        case F::selected:
        case F::pinnedSessions:
        case F::pinnedTurns:
        case F::tab:
        case F::turns: m_sync.request(); break;
        default: break;
        }
    });
    // Run once directly, so that page, rows and selection are right before the first model change.
    sync();
}

int TurnsColumn::page() const { return m_pages->currentIndex(); }

QString TurnsColumn::tokenTexts() const
{
    return m_requests->text() + QStringLiteral(" | ") + m_out->text() + QStringLiteral(" | ") + m_in->text();
}

void TurnsColumn::sync()
{
    m_sync.ran();
    // Filling lists, removing rows and switching tabs can emit selection and tab signals; with the
    // flag set, the handlers do not pass them on to the model.
    m_syncing = true;
    // Both indexes are read before anything is switched, for the test at the end of whether the
    // list has just come into view.
    const int before = m_pages->currentIndex();
    const int beforeTab = m_tabPages->currentIndex();
    switch (HistoryLook::middle(m_model)) {
    case HistoryLook::Middle::pinnedAnswers: m_pages->setCurrentIndex(0); break;
    case HistoryLook::Middle::session: m_pages->setCurrentIndex(1); break;
    case HistoryLook::Middle::pickSession: m_pages->setCurrentIndex(2); break;
    }
    syncPins();
    syncSession();
    // Cleared before the two calls below, which set the flag themselves for as long as they change
    // a selection and leave it false.
    m_syncing = false;
    showPinSelection();
    showTurnSelection();
    const bool onTurns = m_pages->currentIndex() == 1 && m_tabPages->currentIndex() == 0;
    // The find bar's keys are active just while the list of turns is on show, not on the Images
    // tab or another page.
    m_find->setKeysActive(onTurns);
    // The list comes into view: its selected turn is centred.
    if (onTurns && (before != 1 || beforeTab != 0)) scrollToTurn(true);
}

void TurnsColumn::syncPins()
{
    const QList<PinnedTurn>& pins = m_model.pinnedTurns();
    // An answer unpinned while it was picked leaves the list and the detail
    // together, rather than staying on show as "Pinned from …".
    if (m_model.pinnedPick() && !pins.contains(*m_model.pinnedPick())) m_model.setPinnedPick(std::nullopt);
    QStringList keys;
    for (const PinnedTurn& p : pins) {
        QString key = p.id();
        // Keeps the keys unique when an id occurs more than once: ids a, a, a become a, a#2, a#3.
        // ValueRole still gets the plain id, which is what the selection and the menu look for.
        for (int n = 2; keys.contains(key); ++n) key = p.id() + QLatin1Char('#') + QString::number(n);
        keys << key;
    }
    KeyedItems::sync(m_pinItems->invisibleRootItem(), keys, [](int) { return plainItem(); }, [&](QStandardItem* item, int i) {
        const PinnedTurn& p = pins[i];
        setIf(item, int(D::Kind::pinnedAnswer), D::KindRole);
        setIf(item, p.id(), D::ValueRole);
        // A prompt without text is taken for a picture. The row shows "(an image)", while the
        // accessible text puts it in a phrase, such as "An image, in" and the session's title.
        setIf(item, p.prompt.isEmpty() ? QStringLiteral("(an image)") : p.prompt, D::TopRole);
        setIf(item, p.sessionTitle, D::BottomRole);
        setIf(item, (p.prompt.isEmpty() ? QStringLiteral("An image") : p.prompt) + QStringLiteral(", in ") + p.sessionTitle,
              Qt::AccessibleTextRole);
    });
}

// Relies on sync() having set m_syncing, because setting the current tab here emits
// currentChanged.
void TurnsColumn::syncSession()
{
    const auto& session = m_model.selected();
    if (!session) {
        // Removes the rows of the session shown before; header and tabs are not touched until a
        // session is selected again.
        m_turnItems->clear();
        return;
    }
    if (m_title->text() != session->shownTitle()) m_title->setText(session->shownTitle());
    static_cast<MiddleLabel*>(m_project)->setFullText(session->project);
    const bool pinned = m_model.pinnedSessions().contains(session->id);
    m_pin->setIcon(Symbols::icon(pinned ? QStringLiteral("pin.fill") : QStringLiteral("pin"), Palette::secondary(Palette::tone(palette())), 16));
    m_pin->setToolTip(pinned ? QStringLiteral("Unpin this session") : QStringLiteral("Pin this session to the top"));
    m_pin->setAccessibleName(pinned ? QStringLiteral("Unpin this session") : QStringLiteral("Pin this session"));
    m_pin->setProperty("symbol", pinned ? QStringLiteral("pin.fill") : QStringLiteral("pin"));
    const HistoryLook::TokenLine tokens = HistoryLook::tokenLine(*session);
    m_requests->setText(tokens.requests);
    m_out->setText(tokens.out);
    m_in->setText(tokens.in);
    m_tokens->setToolTip(tokens.tooltip);
    // The numbers on the tabs come from the session's own counts, not from the rows built below.
    m_tabs->setTabText(0, QStringLiteral("Turns \u00B7 ") + QString::number(session->prompts));
    m_tabs->setTabText(1, QStringLiteral("Images \u00B7 ") + QString::number(session->images));
    // Any tab number other than 0 counts as Images, so the index stays within the two tabs.
    const int tab = m_model.tab() == 0 ? 0 : 1;
    m_tabs->setCurrentIndex(tab);
    m_tabPages->setCurrentIndex(tab);
    syncTurns();
}

// Builds up to two sections. With turns a, b, c and b pinned, "Pinned" holds pin:b and "All turns"
// holds a, b and c, so b is listed twice and carries the pin mark in both places. The pin: prefix
// keeps the two values apart, so a selection names one row and not the other.
void TurnsColumn::syncTurns()
{
    const QList<HistoryTurn>& turns = m_model.turns();
    const QList<HistoryTurn> here = m_model.pinnedHere();
    struct Row {
        QString value;
        int at;  // position in turns
        bool pin;
    };
    struct Part {
        QString key, title;
        QList<Row> rows;
    };
    QList<Part> parts;
    auto position = [&](const HistoryTurn& t) { return int(turns.indexOf(t)); };
    if (!here.isEmpty()) {
        Part pinned{QStringLiteral("pinned"), QStringLiteral("Pinned"), {}};
        for (const HistoryTurn& t : here) pinned.rows << Row{QStringLiteral("pin:") + t.id(), position(t), true};
        parts << pinned;
    }
    // This section exists even without turns. With nothing pinned it needs no heading; its title
    // stays empty and the delegate makes the header row 2 points high.
    Part main{QStringLiteral("main"), here.isEmpty() ? QString() : QStringLiteral("All turns"), {}};
    for (int i = 0; i < turns.size(); ++i) main.rows << Row{turns[i].id(), i, m_model.isPinned(turns[i])};
    parts << main;

    QStringList keys;
    for (const Part& p : parts) keys << p.key;
    KeyedItems::sync(m_turnItems->invisibleRootItem(), keys, [](int) { return plainItem(); }, [&](QStandardItem* header, int i) {
        const Part& part = parts[i];
        // Enabled without the selectable flag: a header is drawn normally but cannot become the
        // selected row.
        header->setFlags(Qt::ItemIsEnabled);
        setIf(header, int(D::Kind::header), D::KindRole);
        setIf(header, part.title, D::TopRole);
        // An untitled header still gets a name for screen readers.
        setIf(header, part.title.isEmpty() ? QStringLiteral("Turns") : part.title, Qt::AccessibleTextRole);
        QStringList rowKeys;
        for (const Row& r : part.rows) {
            QString key = r.value;
            // Same numbering as for the pinned answers, but counted within one section, since the
            // keys are compared under one header.
            for (int n = 2; rowKeys.contains(key); ++n) key = r.value + QLatin1Char('#') + QString::number(n);
            rowKeys << key;
        }
        KeyedItems::sync(header, rowKeys, [](int) { return plainItem(); }, [&](QStandardItem* item, int j) {
            const Row& r = part.rows[j];
            const HistoryTurn& t = turns[r.at];
            setIf(item, int(D::Kind::turn), D::KindRole);
            setIf(item, r.value, D::ValueRole);
            setIf(item, HistoryLook::turnRowText(t), D::TopRole);
            // A turn without a time stores an empty text, which the delegate leaves out.
            setIf(item, HistoryLook::rowTime(t.at).value_or(QString()), D::TimeRole);
            setIf(item, int(t.images.size()), D::ImagesRole);
            setIf(item, t.tools, D::ToolsRole);
            setIf(item, HistoryLook::k(t.out) + QStringLiteral(" out"), D::OutRole);
            setIf(item, r.pin, D::PinRole);
            // Drawn by the delegate: heard as the prompt, its time and whether it is pinned.
            QStringList heard{HistoryLook::turnRowText(t)};
            if (const auto time = HistoryLook::rowTime(t.at)) heard << *time;
            if (r.pin) heard << QStringLiteral("pinned");
            setIf(item, heard.join(QStringLiteral(", ")), Qt::AccessibleTextRole);
            // Where the turn stands in the model's list, for the context menu. It is written on
            // each sync because a turn's position can shift while its id stays the same.
            setIf(item, r.at, Qt::UserRole + 60);
        });
    });
    // Header rows start out folded when they are inserted, and the user has no means to open them,
    // so this has to follow the filling.
    m_turns->expandAll();
    for (int i = 0; i < m_turnItems->rowCount(); ++i) m_turns->setFirstColumnSpanned(i, {}, true);
}

void TurnsColumn::showTurnSelection()
{
    // The wanted value may be missing, or no row may carry it; in both cases index stays invalid
    // and stands for no selection.
    const auto value = HistoryLook::turnSelection(m_model);
    QModelIndex index;
    if (value) {
        if (QStandardItem* item = KeyedItems::find(m_turnItems->invisibleRootItem(), D::ValueRole, *value)) index = item->index();
    }
    const QModelIndexList now = m_turns->selectionModel()->selectedIndexes();
    // Nothing to do if the one selected row is the wanted one, or if nothing is wanted and nothing
    // is selected. This is the usual case after a click, when the model reports back what the list
    // already shows.
    if ((index.isValid() && now.size() == 1 && now.first() == index) || (!index.isValid() && now.isEmpty())) return;
    m_syncing = true;
    QuietSelection::select(m_turns, index);
    m_syncing = false;
}

void TurnsColumn::showPinSelection()
{
    const auto value = HistoryLook::pinSelection(m_model);
    QModelIndex index;
    if (value) {
        if (QStandardItem* item = KeyedItems::find(m_pinItems->invisibleRootItem(), D::ValueRole, *value)) index = item->index();
    }
    // The guard keeps this change from going back to the model as if the user had picked the row.
    m_syncing = true;
    QuietSelection::select(m_pins, index);
    m_syncing = false;
}

// With later set, scrolling waits for the next turn of the event loop, so that a page that was
// just switched to can be laid out first. The selection is read when the scroll runs, so a pick
// made in between counts. The timer is bound to this widget and does not fire once it is gone.
void TurnsColumn::scrollToTurn(bool later)
{
    auto scroll = [this] {
        const QModelIndexList now = m_turns->selectionModel()->selectedIndexes();
        if (!now.isEmpty()) m_turns->scrollTo(now.first(), QAbstractItemView::PositionAtCenter);
    };
    if (later) QTimer::singleShot(0, this, scroll);
    else scroll();
}
