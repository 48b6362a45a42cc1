/*
 * Builds one column of widgets that holds both looks of the sheet: the offer of a vacation, and
 * the picked vacation with its length, end date and note. A click or a new value goes to the
 * model, whose changed signal runs follow(), and follow() shows, hides and fills the widgets from
 * the model. The target brings the current status and the save and clear callbacks, which the
 * bottom buttons call before closing. Both open() calls turn their subject into a target for
 * present(), which starts the model before it builds the sheet.
 */
#include "profiles/view/StatusSheet.h"

#include "agents/AgentStore.h"
#include "app/Palette.h"
#include "profiles/view/SheetDialog.h"
#include "profiles/view/Tints.h"
#include "ui/EmojiFont.h"
#include "ui/FocusedWheel.h"
#include "ui/PaletteFollow.h"
#include "ui/SecondaryLabel.h"
#include "ui/Symbols.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using Tints::sized;

constexpr int sheetPadding = 24;
constexpr int sheetSpacing = 16;
constexpr int titlePixels = 17;
constexpr int bodyPixels = 13;
// The colour emoji font draws its pictures a little smaller than its size: these
// draw the beach as tall as the title's letters, and as the body text's line.
constexpr qreal beachBesideTitle = 22;
constexpr qreal beachBesideBody = 18;
constexpr int captionPixels = 11;
const QString beach = QStringLiteral("🏖️");

// A text that lets the mouse through, so a press on a word lands on the widget under it; without
// that, the labels inside the row button would lie in the way of its clicks.
QLabel* label(const QString& text, const QFont& font, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setFont(font);
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    return l;
}

// The whole "Vacation — pick how long" row as one plain button.
class RowButton final : public QAbstractButton {
public:
    // The button has no text of its own, since child labels show the words, so a screen reader
    // gets the name from here.
    explicit RowButton(QWidget* parent) : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(QStringLiteral("Vacation"));
    }
    // The row is as large as its labels need. Before a layout is set the size is invalid, which
    // means no preference.
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(); }

protected:
    // QAbstractButton leaves painting to its subclasses; the child labels draw themselves, so
    // nothing is left to paint here.
    void paintEvent(QPaintEvent*) override {}
};

// The picked row: the window's colour in a rounded rectangle with an accent edge.
class PickedRow final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The accent is copied and thinned to 60 percent, so the palette's own colour stays as it
        // is. It is read at each paint and so follows a palette change.
        QColor edge = palette().color(QPalette::Highlight);
        edge.setAlphaF(0.6f);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);  // the 1-point line inside the shape
        QPainterPath path;
        path.addRoundedRect(box, 8, 8);
        // Fill first, outline second: the other way round the fill would cover the inner half of
        // the line.
        p.fillPath(path, Palette::background(Palette::tone(palette())));
        p.setPen(QPen(edge, 1));
        p.drawPath(path);
    }
};

}  // namespace

// Makes the widgets of both looks at once and leaves it to follow() to show the right ones, so
// switching never rebuilds anything. The model is held by reference and must live as long as the
// sheet; the target and the close callback are moved in and belong to it. An empty close callback
// is allowed, and the buttons then leave the sheet open.
StatusSheet::StatusSheet(StatusTarget target, StatusSheetModel& model, std::function<void()> close, QWidget* parent)
    : QWidget(parent), m_target(std::move(target)), m_model(model), m_close(std::move(close))
{
    setObjectName(QStringLiteral("statusSheet"));
    setFixedWidth(sheetWidth);
    const QFont body = sized(font(), bodyPixels);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(sheetPadding, sheetPadding, sheetPadding, sheetPadding);
    column->setSpacing(sheetSpacing);
    column->setAlignment(Qt::AlignTop);

    m_title = label(QStringLiteral("Set a status"), sized(font(), titlePixels, QFont::Bold), this);
    m_title->setObjectName(QStringLiteral("title"));
    column->addWidget(m_title);

    // Not picked: one button, the whole row.
    m_vacation = new RowButton(this);
    m_vacation->setObjectName(QStringLiteral("vacation"));
    auto* offer = new QHBoxLayout(m_vacation);
    offer->setContentsMargins(0, 0, 0, 0);
    offer->setSpacing(10);
    QLabel* offered = label(beach, EmojiFont::of(font(), beachBesideTitle), m_vacation);
    offered->setObjectName(QStringLiteral("beach"));
    offer->addWidget(offered);
    offer->addWidget(label(QStringLiteral("Vacation"), sized(font(), bodyPixels, QFont::DemiBold), m_vacation));
    auto* hint = new SecondaryLabel(QStringLiteral("— pick how long"), m_vacation);
    hint->setFont(body);
    hint->setWordWrap(false);
    hint->setAttribute(Qt::WA_TransparentForMouseEvents);
    offer->addWidget(hint);
    offer->addStretch();
    // The click changes the model alone. The row gives way to the picked one when changed reaches
    // follow().
    connect(m_vacation, &QAbstractButton::clicked, this, [this] { m_model.setPicked(true); });
    column->addWidget(m_vacation);

    // Picked: the chosen status with its way back, how long, and what it means.
    m_picked = new PickedRow(this);
    m_picked->setObjectName(QStringLiteral("picked"));
    auto* chosen = new QHBoxLayout(m_picked);
    chosen->setContentsMargins(10, 10, 10, 10);
    chosen->setSpacing(0);
    // The emoji in its own font: in the body's it falls back to a picture of the
    // body's small size. Two spaces of the body's apart, as one text would be.
    QLabel* shown = label(beach, EmojiFont::of(font(), beachBesideBody), m_picked);
    shown->setObjectName(QStringLiteral("beach"));
    chosen->addWidget(shown);
    chosen->addSpacing(QFontMetrics(body).horizontalAdvance(QStringLiteral("  ")));
    chosen->addWidget(label(QStringLiteral("Vacation"), body, m_picked));
    chosen->addStretch();
    auto* unpick = new QToolButton(m_picked);
    unpick->setObjectName(QStringLiteral("unpick"));
    unpick->setAutoRaise(true);
    unpick->setAccessibleName(QStringLiteral("Remove"));
    PaletteFollow::icon(unpick, QStringLiteral("xmark.circle.fill"), 16);
    connect(unpick, &QToolButton::clicked, this, [this] { m_model.setPicked(false); });
    m_unpick = unpick;
    chosen->addWidget(unpick);
    column->addWidget(m_picked);

    m_durationRow = new QWidget(this);
    auto* duration = new QHBoxLayout(m_durationRow);
    duration->setContentsMargins(0, 0, 0, 0);
    QLabel* durationLabel = label(QStringLiteral("Duration"), body, m_durationRow);
    duration->addWidget(durationLabel);
    m_duration = new QComboBox(m_durationRow);
    durationLabel->setBuddy(m_duration);  // names the drop-down, whose own name here is its value
    m_duration->setObjectName(QStringLiteral("duration"));
    m_duration->setAccessibleName(QStringLiteral("Duration"));
    for (StatusSheetModel::Length length : StatusSheetModel::lengths()) m_duration->addItem(StatusSheetModel::label(length));
    // The activated signal comes from the user's choice and not from setCurrentIndex(), so
    // follow() can set the box without writing back to the model. The entries were added in the
    // order of lengths(), which lets the index serve for both; an index outside the list is
    // ignored.
    connect(m_duration, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < StatusSheetModel::lengths().size()) m_model.setLength(StatusSheetModel::lengths()[index]);
    });
    duration->addWidget(m_duration, 1);
    column->addWidget(m_durationRow);

    m_dateRow = new QWidget(this);
    auto* back = new QHBoxLayout(m_dateRow);
    back->setContentsMargins(0, 0, 0, 0);
    back->addWidget(label(QStringLiteral("Back on"), body, m_dateRow));
    m_date = new QDateEdit(m_dateRow);
    m_date->setObjectName(QStringLiteral("backOn"));
    m_date->setAccessibleName(QStringLiteral("Back on"));
    m_date->setCalendarPopup(true);
    m_date->setMinimumDate(StatusSheetModel::firstDay());
    // Unlike activated above, dateChanged also fires when follow() sets the field. A day the model
    // already holds is therefore not written again, which keeps the two from calling each other in
    // turn.
    connect(m_date, &QDateEdit::dateChanged, this, [this](const QDate& day) {
        // The picker holds a day; the time it carries does not matter to the end.
        if (day != m_model.date().date()) m_model.setDate(QDateTime(day, m_model.date().time()));
    });
    back->addWidget(m_date);
    back->addStretch();
    column->addWidget(m_dateRow);

    m_note = new SecondaryLabel(m_target.note, this);
    m_note->setObjectName(QStringLiteral("note"));
    m_note->setFont(sized(font(), captionPixels));
    m_note->setWordWrap(true);
    column->addWidget(m_note);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    // Built just for a target that has a status to clear. Otherwise m_clear stays null, so whoever
    // calls clearButton() must check it.
    if (m_target.current) {
        m_clear = new QPushButton(QStringLiteral("Clear Status"), this);
        m_clear->setObjectName(QStringLiteral("clear"));
        // A dialog makes an auto-default button its default once it has the focus. Turning that
        // off here and on Cancel keeps Return with Save while the focus is on either.
        m_clear->setAutoDefault(false);
        connect(m_clear, &QPushButton::clicked, this, [this] {
            // The target acts first and closing comes last, since both callbacks are members of
            // the sheet that closing may end.
            if (m_target.clear) m_target.clear();
            if (m_close) m_close();
        });
        buttons->addWidget(m_clear);
    }
    // The stretch parts the row: Clear Status, when there is one, at the left edge, Cancel and
    // Save at the right.
    buttons->addStretch();
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cancel"));
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (m_close) m_close();
    });
    buttons->addWidget(m_cancel);
    m_save = new QPushButton(QStringLiteral("Save"), this);
    m_save->setObjectName(QStringLiteral("save"));
    m_save->setDefault(true);
    connect(m_save, &QPushButton::clicked, this, [this] {
        // follow() also disables the button by canSave(), but the answer is asked again at the
        // click, so until() is not handed on from a choice that cannot be saved.
        if (!m_model.canSave()) return;
        if (m_target.save) m_target.save(m_model.until());
        if (m_close) m_close();
    });
    buttons->addWidget(m_save);
    column->addLayout(buttons);

    // Connected and first run after all the widgets exist, because follow() touches nearly every
    // one of them without a null check.
    connect(&m_model, &StatusSheetModel::changed, this, &StatusSheet::follow);
    follow();
    FocusedWheel::install(this);
}

// Brings the widgets in line with the model, at the start and after each change. The offer and the
// picked row exclude each other; the date row needs both a picked status and a length that shows a
// date. Values are set only where they differ, so a field in use is not disturbed by its own
// change.
void StatusSheet::follow()
{
    const bool picked = m_model.picked();
    m_vacation->setVisible(!picked);
    m_picked->setVisible(picked);
    m_durationRow->setVisible(picked);
    m_dateRow->setVisible(picked && m_model.showsDate());
    m_note->setVisible(picked);
    // A length missing from lengths() gives -1, which leaves the box with no entry selected.
    const int index = int(StatusSheetModel::lengths().indexOf(m_model.length()));
    if (m_duration->currentIndex() != index) m_duration->setCurrentIndex(index);
    // The field shows a calendar day, so the moment is first put in local time: 23:30 UTC is
    // already the next day two hours further east.
    const QDate day = m_model.date().toLocalTime().date();
    if (m_date->date() != day) m_date->setDate(day);
    m_save->setEnabled(m_model.canSave());
}

// The store goes into making the target; the sheet itself sees the target and its callbacks, not
// the store.
void StatusSheet::open(const Agent& agent, AgentStore& store, QWidget* over)
{
    present(StatusTarget::of(agent, store), over);
}

void StatusSheet::open(const Person& person, AgentStore&, QWidget* over)
{
    // The roster writes through the store it was made with.
    present(StatusTarget::of(person), over);
}

// Puts the sheet in a dialog of its own. A hidden `over` is not taken as parent, and with no
// parent at all the dialog stands by itself.
void StatusSheet::present(StatusTarget target, QWidget* over)
{
    QWidget* parent = QApplication::activeWindow();
    if (!parent && over && over->isVisible()) parent = over;
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("statusDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Set a status"));
    // The model is a child of the dialog, which deletes itself on closing, so the sheet's
    // reference stays good while the dialog is in use.
    auto* model = new StatusSheetModel(dialog);
    // Started before the sheet is made, so that the constructor's follow() already reads the
    // current status, and before the target is moved away in the next call.
    model->start(target.current);
    SheetDialog::present(dialog, new StatusSheet(std::move(target), *model, SheetDialog::ender(dialog), dialog));
}
