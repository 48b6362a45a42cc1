/*
 * Builds the sheet on which a group chat gets its name, emoji and colour, and keeps its widgets in
 * step with a GroupNameModel. User actions go into the model; the model's changed signal runs
 * follow, which writes the model's state back into the widgets and opens or closes the emoji
 * pop-over to match. The static open makes the dialog, the model and the sheet in that order,
 * since the sheet's constructor already reads a loaded model. The sheet holds the model by
 * reference, so outside the destructor the model has to be alive.
 */
#include "profiles/view/GroupNameSheet.h"

#include "agents/AgentStore.h"
#include "app/Palette.h"
#include "platform/Defaults.h"
#include "profiles/GroupNameModel.h"
#include "profiles/view/SheetDialog.h"
#include "teamchat/TeamChat.h"
#include "teamchat/view/EmojiPicker.h"
#include "teamchat/view/TeamAvatarView.h"
#include "ui/PaletteFollow.h"
#include "ui/Popover.h"
#include "ui/Symbols.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QStyleOptionFrame>
#include <QStyle>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A centred field: the toolkit hides a centred field's placeholder while it has
// the focus, so the sheet's only hint went the moment it opened. Drawn here then.
class CentredField final : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    // Lets the base class paint frame, text and cursor first, then adds the hint in the one state
    // where the toolkit leaves it out: focused and empty. Without focus the base class draws the
    // placeholder itself, so drawing it here too would double it.
    void paintEvent(QPaintEvent* event) override
    {
        QLineEdit::paintEvent(event);
        if (!hasFocus() || !text().isEmpty() || placeholderText().isEmpty()) return;
        QStyleOptionFrame option;
        initStyleOption(&option);
        // The area is the style's contents rectangle less the text margins, so the hint sits where
        // typed text would appear and a long one is cut with an ellipsis at that width.
        const QRect area = style()->subElementRect(QStyle::SE_LineEditContents, &option, this).marginsRemoved(textMargins());
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::PlaceholderText));
        painter.drawText(area, Qt::AlignCenter, fontMetrics().elidedText(placeholderText(), Qt::ElideRight, area.width()));
    }
};


constexpr int padding = 24;
constexpr int spacing = 16;
constexpr int rowSpacing = 8;
constexpr int dot = 20;
constexpr int sheetSymbolSize = 16;

// The row is handed to the column at once, which then owns it. The centring itself comes from the
// stretches the caller adds before and after the row's widgets.
QHBoxLayout* centredRow(QVBoxLayout* column)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(rowSpacing);
    row->setContentsMargins(0, 0, 0, 0);
    column->addLayout(row);
    return row;
}

}  // namespace

// --- a colour button ---------------------------------------------------------------------------

GroupNameSheet::Swatch::Swatch(const QString& name, QWidget* parent) : QAbstractButton(parent), m_name(name)
{
    // The button keeps just the colour's name. Its shade is looked up when it paints, and follow
    // compares the name with the model's colour to decide whether it is checked.
    setObjectName(name);
    setToolTip(GroupNameModel::tooltip(name));
    setAccessibleName(GroupNameModel::tooltip(name));
    setFixedSize(swatchSize, swatchSize);
    setCursor(Qt::PointingHandCursor);
}

void GroupNameSheet::Swatch::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The swatch list is asked for the current tone at each paint, so a change between light and
    // dark needs a repaint and no stored colour to update.
    const Palette::Tone tone = Palette::tone(palette());
    QColor fill;
    for (const GroupNameModel::Swatch& s : GroupNameModel::swatches(tone))
        if (s.name == m_name) fill = s.color;
    const QRectF box(0, 0, swatchSize, swatchSize);
    // With a 26-point button and a 20-point dot the inset is (26 - 20) / 2 = 3 on each side, which
    // leaves room for the ring around the dot.
    const qreal inset = (swatchSize - dot) / 2.0;
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(box.adjusted(inset, inset, -inset, -inset));
    if (isChecked()) {
        // The ring's 2-point line lies inside its 26-point circle.
        QColor ring = palette().color(QPalette::WindowText);
        ring.setAlphaF(0.55f);
        p.setPen(QPen(ring, 2));
        p.setBrush(Qt::NoBrush);
        // The circle runs from 1 to 25, and half of the 2-point pen reaches 1 further out, so the
        // ring ends exactly at 0 and 26 and is not clipped by the widget.
        p.drawEllipse(box.adjusted(1, 1, -1, -1));
    }
}

// --- the sheet ---------------------------------------------------------------------------------

GroupNameSheet::GroupNameSheet(const DirectChat& chat, GroupNameModel& model, std::function<void()> close, QWidget* parent)
    : QWidget(parent), m_chat(chat), m_model(model), m_close(std::move(close))
{
    setObjectName(QStringLiteral("groupNameSheet"));
    setFixedWidth(sheetWidth);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(spacing);
    column->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    m_avatar = new TeamAvatarView(m_model.avatar(m_chat), avatarSize, false, this);
    m_avatar->setObjectName(QStringLiteral("avatar"));
    column->addWidget(m_avatar, 0, Qt::AlignHCenter);

    m_name = new CentredField(this);
    m_name->setObjectName(QStringLiteral("groupName"));
    m_name->setAccessibleName(QStringLiteral("Group name"));
    // The width is fixed, so the field keeps its place and size while the name in it grows.
    m_name->setFixedWidth(fieldWidth);
    m_name->setAlignment(Qt::AlignCenter);
    m_name->setPlaceholderText(GroupNameModel::placeholder(m_chat));
    m_name->setText(m_model.name());
    // textEdited is sent for the user's typing but not for setText. When follow writes the model's
    // name into the field, that therefore does not come back here as another edit.
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString& text) { m_model.setName(text); });
    column->addWidget(m_name, 0, Qt::AlignHCenter);

    QHBoxLayout* emojiRow = centredRow(column);
    emojiRow->addStretch();
    m_emoji = new QPushButton(this);
    m_emoji->setObjectName(QStringLiteral("emoji"));
    // In a dialog, an auto-default button becomes the default when it gets the focus, and Enter
    // would then press it. Turning this off here and on Remove and Cancel leaves Enter to Save.
    m_emoji->setAutoDefault(false);
    Symbols::prepare(QStringLiteral("face.smiling"));
    // The icon is rendered in a fixed colour taken from the button's palette, so it has to be made
    // again when the palette changes.
    PaletteFollow::follow(m_emoji, [b = m_emoji] {
        b->setIcon(Symbols::icon(QStringLiteral("face.smiling"), b->palette().color(QPalette::ButtonText), sheetSymbolSize));
    });
    // The click sets a flag in the model and opens nothing itself. The pop-over appears when
    // follow passes that flag to showPicker.
    connect(m_emoji, &QPushButton::clicked, this, [this] { m_model.setPicking(true); });
    emojiRow->addWidget(m_emoji);
    m_remove = new QPushButton(QStringLiteral("Remove"), this);
    m_remove->setObjectName(QStringLiteral("remove"));
    m_remove->setAutoDefault(false);
    connect(m_remove, &QPushButton::clicked, this, [this] { m_model.removeIcon(); });
    emojiRow->addWidget(m_remove);
    emojiRow->addStretch();

    QHBoxLayout* colorRow = centredRow(column);
    colorRow->addStretch();
    // Only the names are taken from this list, so the tone it was made for does not matter here.
    for (const GroupNameModel::Swatch& s : GroupNameModel::swatches()) {
        auto* swatch = new Swatch(s.name, this);
        swatch->setCheckable(true);
        // The model decides what is picked; a click only asks it.
        connect(swatch, &QAbstractButton::clicked, this, [this, swatch] {
            m_model.pressColor(swatch->name());
            // A checkable button flips its own check mark before clicked is sent. Calling follow
            // directly puts all the marks back to the model's colour, even if the press left the
            // model as it was; a click on the picked swatch would otherwise just uncheck it.
            follow();
        });
        m_swatches << swatch;
        colorRow->addWidget(swatch);
    }
    colorRow->addStretch();

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cancel"));
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (m_close) m_close();
    });
    m_save = new QPushButton(QStringLiteral("Save"), this);
    m_save->setObjectName(QStringLiteral("save"));
    m_save->setDefault(true);
    connect(m_save, &QPushButton::clicked, this, [this] {
        // Saving comes before closing, because the close callback may end the dialog that owns
        // this sheet and its model.
        save();
        if (m_close) m_close();
    });
    buttons->addWidget(m_cancel);
    // The stretch between the two pushes Cancel to the left edge and Save to the right.
    buttons->addStretch();
    buttons->addWidget(m_save);
    column->addLayout(buttons);

    // Connected after the widgets are built: follow touches the avatar, the field, both icon
    // buttons and the swatches, and their pointers have no value before that.
    connect(&m_model, &GroupNameModel::changed, this, &GroupNameSheet::follow);
    // The avatar's colour is a colour of the appearance: pick it again when that changes.
    PaletteFollow::follow(this, [this] { follow(); });
}

GroupNameSheet::~GroupNameSheet()
{
    // The pop-over tells the model when it closes; the model may go before it.
    if (m_popover) {
        // Cutting the connection first keeps the closing pop-over from calling setPicking on a
        // model that may be gone. In open the model and the sheet are both children of the dialog,
        // so nothing in this destructor may use m_model.
        m_popover->disconnect(this);
        delete m_popover;
    }
}

// Brings the widgets to the model's state. It can run at any time and more than once for the same
// state, as it copies values over and showPicker ignores a state it is already in.
void GroupNameSheet::follow()
{
    m_avatar->setAvatar(m_model.avatar(m_chat, Palette::tone(palette())));
    // Setting the text moves the cursor to the end and clears the undo history, so it is skipped
    // when the field already holds the name, as it does while the user types.
    if (m_name->text() != m_model.name()) m_name->setText(m_model.name());
    m_emoji->setText(m_model.emojiLabel());
    m_remove->setVisible(m_model.showsRemove());
    for (Swatch* swatch : m_swatches) swatch->setChecked(swatch->name() == m_model.color());
    showPicker(m_model.picking());
}

// Makes the pop-over match the model's picking flag. m_popover is a QPointer, which turns null by
// itself when the pop-over is deleted, so it also serves as the record of whether one exists.
void GroupNameSheet::showPicker(bool open)
{
    if (open == bool(m_popover)) return;
    if (!open) {
        m_popover->close();
        return;
    }
    if (!isVisible()) {
        // There is no visible button to attach the pop-over to, so the request is withdrawn. A
        // flag left on would open the picker at some later, unrelated change.
        m_model.setPicking(false);
        return;
    }
    m_popover = new Popover(this);
    auto* layout = new QVBoxLayout(m_popover);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new EmojiPicker(Defaults::shared(), [this](const QString& emoji) { m_model.pickEmoji(emoji); },
                                      m_popover));
    // The user can dismiss the pop-over without the model being involved. Unless the flag is
    // cleared then, the next follow would find picking still set and open it again.
    connect(m_popover, &Popover::closed, this, [this] { m_model.setPicking(false); });
    m_popover->showAt(m_emoji, Popover::Edge::below);
}

// Does not close the sheet; the Save button's handler does that afterwards, so other callers can
// save and keep it open.
void GroupNameSheet::save()
{
    m_model.save(m_chat, AgentStore::shared(), TeamChat::state());
}

void GroupNameSheet::open(const DirectChat& chat, QWidget* over)
{
    QWidget* parent = over && over->isVisible() ? over : nullptr;
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("groupNameDialog"));
    // Closing the dialog deletes it, and its children go with it, so open keeps no pointer to any
    // of them.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Name Group"));
    // The dialog owns the model because the sheet only refers to it. It is loaded before the sheet
    // is made, whose constructor copies the name and avatar into the widgets.
    auto* model = new GroupNameModel(dialog);
    model->load(chat);
    SheetDialog::present(dialog, new GroupNameSheet(chat, *model, SheetDialog::ender(dialog), dialog));
}
