/*
 * Fills the detail pane with the picked item and swaps that content when the model moves on. A
 * model change asks m_sync for sync(), which boils down what should show to a text key and
 * compares it with m_shown. An equal key costs no more than a refresh of the Pin button; another
 * key leads to clear() and then build(). The widgets of one build hang under m_content, so
 * dropping that widget drops them together. headerLabel(), box() and action() need m_content to
 * exist, as they make their widgets its children.
 */
#include "history/view/TurnDetail.h"

#include "app/Palette.h"
#include "history/HistoryLook.h"
#include "history/HistoryModel.h"
#include "paste/PasterDelivery.h"
#include "ui/PaletteFollow.h"
#include "history/view/SymbolLabel.h"
#include "history/view/Thumb.h"
#include "history/view/ThumbGrid.h"
#include "platform/Clipboard.h"
#include "ui/MarkdownView.h"
#include "ui/Panel.h"
#include "ui/Symbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A rounded box tinted blue behind its content.
class TintBox : public QWidget {
public:
    TintBox(qreal opacity, QWidget* parent) : QWidget(parent), m_opacity(opacity) {}

protected:
    // The tint is worked out at paint time from the widget's current palette, so a change of tone
    // leaves no stored colour to update.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        QColor blue = Palette::system(Palette::System::blue, Palette::tone(palette()));
        blue.setAlphaF(m_opacity);
        Panel::paint(p, QRectF(rect()), 10, blue);
    }

private:
    qreal m_opacity;
};

QLabel* selectable(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // A prompt is shown as typed: one that holds HTML tags shows them as characters, whereas
    // QLabel's default guesses the format and might render them.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    return label;
}

}  // namespace

TurnDetail::TurnDetail(HistoryModel& model, QWidget* parent) : QWidget(parent), m_model(model)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    connect(&model, &HistoryModel::changed, this, [this](HistoryModel::Field f) {
        using F = HistoryModel::Field;
        // The Pin button is brought up to date at once. The same change also requests a sync
        // below, like the other fields that can alter what the pane shows.
        if (f == F::pinnedTurns) refreshPin();
        if (f == F::showPinnedTurns || f == F::pinnedPick || f == F::turn || f == F::pinnedTurns) {
            m_sync.request();
        }
    });
    // Called directly, so the pane has content before the first model change.
    sync();
}

void TurnDetail::sync()
{
    m_sync.ran();
    // Rebuilt only when what it shows is another thing.
    QString shown = QString::number(int(HistoryLook::detail(m_model)));
    // The key starts with the number of the kind, which by itself tells the two placeholders
    // apart. A pinned answer adds its id and answer, a turn adds its hash: kind 1 with hash 918
    // would give "1918". The dereferences rely on detail() naming these kinds just when the pick
    // or the turn is set.
    switch (HistoryLook::detail(m_model)) {
    case HistoryLook::Detail::pinnedAnswer: shown += m_model.pinnedPick()->id() + m_model.pinnedPick()->answer; break;
    case HistoryLook::Detail::turn: shown += QString::number(qHash(*m_model.turn())); break;
    default: break;
    }
    // With the same key the widgets stay, and so does a text selection in them. Whether the turn
    // is pinned is a separate question to the model, hence the refresh.
    if (shown == m_shown && m_content) {
        refreshPin();
        return;
    }
    m_shown = shown;
    clear();
    build();
}

void TurnDetail::clear()
{
    // The button lives inside m_content, so its pointer is dropped too; refreshPin() then returns
    // early until build() makes another.
    m_pin = nullptr;
    if (m_content) {
        m_layout->removeWidget(m_content);
        // deleteLater() waits for the event loop, so a click handler of one of these buttons can
        // still return into a living widget. Until then hide() keeps the old content out of sight.
        m_content->deleteLater();
        m_content->hide();
    }
    m_content = nullptr;
}

QWidget* TurnDetail::headerLabel(const QString& symbol, const QString& text, const QColor& colour)
{
    auto* label = new SymbolLabel(symbol, text, m_content);
    label->setColor(colour);
    label->setScale(0.95, true);
    return label;
}

// An empty caption adds no label, and so no spacing above the text. The caption's size is taken
// from this pane's font: 13 points give 11.05.
QWidget* TurnDetail::box(const QString& text, qreal opacity, const QString& caption)
{
    auto* box = new TintBox(opacity, m_content);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(2);
    if (!caption.isEmpty()) {
        auto* c = new QLabel(caption, box);
        QFont f = font();
        f.setPointSizeF(f.pointSizeF() * 0.85);
        c->setFont(f);
        PaletteFollow::secondary(c);
        layout->addWidget(c);
    }
    layout->addWidget(selectable(text, box));
    return box;
}

QPushButton* TurnDetail::action(const QString& text, const QString& symbol)
{
    auto* b = new QPushButton(text, m_content);
    // The callback reads the symbol's name from the button when it runs instead of capturing it.
    // refreshPin() can thus swap the symbol, and a later recolouring draws the new one.
    PaletteFollow::follow(b, [b] {
        b->setIcon(Symbols::icon(b->property("symbol").toString(), b->palette().color(QPalette::ButtonText), 14));
    });
    QFont f = font();
    f.setPointSizeF(f.pointSizeF() * 0.9);
    b->setFont(f);
    b->setProperty("symbol", symbol);
    b->setIcon(Symbols::icon(symbol, b->palette().color(QPalette::ButtonText), 14));
    return b;
}

// Expects clear() to have run, as m_content is overwritten here. The cases are taken in turn:
// placeholders, then the pinned answer, and what falls through is a turn, so m_model.turn() must
// be set by then.
void TurnDetail::build()
{
    m_content = new QWidget(this);
    auto* layout = new QVBoxLayout(m_content);
    m_layout->addWidget(m_content);
    const HistoryLook::Detail kind = HistoryLook::detail(m_model);
    if (kind == HistoryLook::Detail::pinPlaceholder || kind == HistoryLook::Detail::pickPlaceholder) {
        layout->setContentsMargins(40, 40, 40, 40);
        auto* text = new QLabel(kind == HistoryLook::Detail::pinPlaceholder ? HistoryLook::pinPlaceholder : HistoryLook::pickTurn, m_content);
        text->setWordWrap(true);
        PaletteFollow::secondary(text);
        layout->addWidget(text);
        layout->addStretch(1);
        // Shown explicitly, since a child created under a parent that is already visible starts
        // out hidden.
        m_content->show();
        return;
    }
    layout->setContentsMargins(18, 18, 18, 18);
    layout->setSpacing(14);
    auto* header = new QHBoxLayout;
    layout->addLayout(header);

    if (kind == HistoryLook::Detail::pinnedAnswer) {
        // A copy, because the handlers below capture it or its answer by value: they act on the
        // answer this content was built for, whatever the model picks later.
        const PinnedTurn pin = *m_model.pinnedPick();
        header->addWidget(headerLabel(QStringLiteral("pin.fill"), QStringLiteral("Pinned from ") + pin.sessionTitle,
                                      Palette::system(Palette::System::red)));
        header->addStretch(1);
        QPushButton* paste = action(QStringLiteral("Paste into Claude"), QStringLiteral("arrow.right.doc.on.clipboard"));
        paste->setToolTip(QStringLiteral("Hand this answer back to Claude, in its message box. You press Enter"));
        connect(paste, &QPushButton::clicked, this, [answer = pin.answer] { PasterDelivery::pasteIntoClaude(answer); });
        QPushButton* unpin = action(QStringLiteral("Unpin"), QStringLiteral("pin.slash"));
        connect(unpin, &QPushButton::clicked, this, [this, pin] { m_model.unpin(pin); });
        header->addWidget(paste);
        header->addWidget(unpin);
        layout->addWidget(box(pin.prompt, 0.08));
        // The placeholder goes to the view alone; the Paste handler holds pin.answer itself.
        layout->addWidget(new MarkdownView(pin.answer.isEmpty() ? QStringLiteral("(no text answer)") : pin.answer, {}, {}, m_content));
        layout->addStretch(1);
        m_content->show();
        return;
    }

    const HistoryTurn turn = *m_model.turn();
    // Anything other than true is shown as "You".
    if (turn.byClaude == true) {
        QWidget* author = headerLabel(QStringLiteral("sparkle"), QStringLiteral("Started by Claude"), Palette::system(Palette::System::purple));
        author->setToolTip(QStringLiteral("Another session handed this task to a new one. These are its instructions, not a prompt of yours"));
        header->addWidget(author);
    } else {
        header->addWidget(headerLabel(QStringLiteral("person.fill"), QStringLiteral("You"), Palette::system(Palette::System::blue)));
    }
    // Either the time label or a bare stretch takes the spare width, so Pin and Copy end up at the
    // right edge with or without a time.
    if (const auto time = HistoryLook::detailTime(turn.at)) {
        auto* t = new QLabel(*time, m_content);
        // The long date gives way before the buttons do.
        t->setWordWrap(true);
        t->setMinimumWidth(60);
        QFont f = font();
        f.setPointSizeF(f.pointSizeF() * 0.85);
        t->setFont(f);
        PaletteFollow::secondary(t);
        header->addWidget(t, 1);
    } else {
        header->addStretch(1);
    }
    // Made without text: refreshPin(), called below, sets wording and symbol from the model before
    // the content is shown.
    m_pin = action(QString(), QStringLiteral("pin"));
    m_pin->setToolTip(QStringLiteral("Keep this prompt and answer at the top, and in Pinned answers"));
    connect(m_pin, &QPushButton::clicked, this, [this, turn] { m_model.togglePin(turn); });
    QPushButton* copy = action(QStringLiteral("Copy"), QStringLiteral("doc.on.doc"));
    connect(copy, &QPushButton::clicked, this, [prompt = turn.prompt] { Clipboard::shared().setText(prompt); });
    header->addWidget(m_pin);
    header->addWidget(copy);
    refreshPin();

    layout->addWidget(box(turn.prompt, 0.08));
    // Further prompts follow in list order, with a caption and a fainter tint, 0.05 against 0.08.
    // Two of them make three boxes in all; an unset list adds none.
    for (const QString& also : turn.also.value_or(QStringList())) layout->addWidget(box(also, 0.05, QStringLiteral("While Claude was working")));
    if (!turn.images.isEmpty()) {
        // The grid lays out equal tiles, so its tile size and the thumbs have to be made from the
        // same 160.
        auto* grid = new ThumbGrid(Thumb::frame(160).toSize(), m_content);
        for (const QString& path : turn.images) grid->add(new Thumb(path, 160));
        layout->addWidget(grid);
    }
    auto* answerHeader = new QHBoxLayout;
    answerHeader->addWidget(headerLabel(QStringLiteral("sparkle"), QStringLiteral("Claude"), Palette::system(Palette::System::purple)));
    auto* facts = new QLabel(HistoryLook::answerFacts(turn), m_content);
    QFont f = font();
    f.setPointSizeF(f.pointSizeF() * 0.85);
    facts->setFont(f);
    PaletteFollow::secondary(facts);
    answerHeader->addWidget(facts);
    answerHeader->addStretch(1);
    layout->addLayout(answerHeader);
    layout->addWidget(new MarkdownView(turn.shownAnswer(), {}, {}, m_content));
    layout->addStretch(1);
    m_content->show();
}

void TurnDetail::refreshPin()
{
    // Pinned answers and placeholders have no Pin button, so there is nothing to update.
    if (!m_pin || !m_model.turn()) return;
    const bool pinned = m_model.isPinned(*m_model.turn());
    const QString symbol = pinned ? QStringLiteral("pin.fill") : QStringLiteral("pin");
    m_pin->setText(pinned ? QStringLiteral("Pinned") : QStringLiteral("Pin"));
    m_pin->setIcon(Symbols::icon(symbol, palette().color(QPalette::ButtonText), 14));
    // The palette callback from action() reads this; left unset, a recolouring would bring back
    // the former symbol.
    m_pin->setProperty("symbol", symbol);
}

QStringList TurnDetail::texts() const
{
    QStringList out;
    if (!m_content) return out;
    // The walk follows child order in the widget tree, which is the order build() made the widgets
    // in, not their position on screen.
    for (QWidget* w : m_content->findChildren<QWidget*>()) {
        if (auto* l = qobject_cast<QLabel*>(w)) {
            if (!l->text().isEmpty()) out << l->text();
        } else if (auto* m = qobject_cast<MarkdownView*>(w)) {
            out << m->text();
        }
    }
    return out;
}

QPushButton* TurnDetail::button(const QString& text) const
{
    if (!m_content) return nullptr;
    // The whole text has to match, case included. The pin button answers to "Pin" or "Pinned",
    // depending on its state.
    for (QPushButton* b : m_content->findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}
