/*
 * Builds the note's child widgets once and then keeps them in step with a StatusModel. Each
 * connected model signal leads to an update method that reads the model again and writes into the
 * existing children, with StatusLines turning model values into wording. The constructor runs
 * these methods itself after connecting, because signals only report later changes. Choosing a
 * session in the menu goes the other way and calls watch on the model. Methods that can change the
 * height end with updateGeometry, so the surrounding layout can follow.
 */
#include "history/view/StatusView.h"

#include "agents/EngineStatus.h"
#include "history/StatusLines.h"
#include "history/StatusModel.h"
#include "history/view/StatusRowView.h"
#include "ui/Divider.h"

#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// QLabel paints plain text with the WindowText role, so the faded ink goes there. With wrap on,
// the label's height depends on its width.
QLabel* label(const QFont& font, qreal opacity, QWidget* parent, bool wrap = false)
{
    auto* l = new QLabel(parent);
    l->setFont(font);
    l->setWordWrap(wrap);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, StatusView::ink(opacity));
    l->setPalette(pal);
    return l;
}

// An empty text hides the label, which also removes its spacing from the column. An unchanged text
// is not set again.
void setShown(QLabel* l, const QString& text)
{
    if (l->text() != text) l->setText(text);
    l->setVisible(!text.isEmpty());
}

}  // namespace

QColor StatusView::paper()
{
    static const QColor colour = QColor::fromRgbF(1.0f, 0.96f, 0.62f, 1.0f);
    return colour;
}

QColor StatusView::ink(qreal opacity)
{
    static const QColor colour = QColor::fromRgbF(0.2f, 0.17f, 0.05f, 1.0f);
    // The alpha is set on a copy, so the shared static colour stays opaque for the next caller.
    QColor c = colour;
    c.setAlphaF(float(opacity));
    return c;
}

StatusView::StatusView(StatusModel* model, QWidget* parent) : QWidget(parent), m_model(model)
{
    // A paper note in the light scheme, whatever the desktop uses.
    QPalette pal = palette();
    // Child widgets inherit these roles, so they match the paper without being coloured one by
    // one.
    for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button}) pal.setColor(role, paper());
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) pal.setColor(role, ink());
    setPalette(pal);
    setAutoFillBackground(true);
    setFixedWidth(kWidth);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(kSpacing);

    m_menuButton = new QToolButton(this);
    m_menuButton->setAutoRaise(true);
    // The button has no action of its own; pressing it opens the menu at once.
    m_menuButton->setPopupMode(QToolButton::InstantPopup);
    m_menuButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_menuButton->setFont(StatusType::headline());
    // Clicking the button leaves the keyboard focus where it was.
    m_menuButton->setFocusPolicy(Qt::NoFocus);
    // The right padding keeps the title clear of the menu indicator. name() gives the colour
    // without its alpha, which loses nothing here because ink() is fully opaque.
    m_menuButton->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0px 14px 0px 0px; color: %1; }"
                                               "QToolButton::menu-indicator { subcontrol-position: right center; }")
                                    .arg(ink().name()));
    m_menu = new QMenu(m_menuButton);
    m_menuButton->setMenu(m_menu);
    column->addWidget(m_menuButton, 0, Qt::AlignLeft);

    m_ask = new ClampedText(StatusType::caption(), 2, this);
    m_ask->setColor(ink(0.65));
    column->addWidget(m_ask);

    column->addWidget(Divider::solid(ink(0.2), this));  // over the paper

    auto* header = new QWidget(this);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    m_header = label(StatusType::caption(true), 0.7, header);
    headerRow->addWidget(m_header);
    headerRow->addStretch(1);
    QLabel* status = label(StatusType::caption(true), 0.7, header);
    status->setText(QStringLiteral("Status"));
    headerRow->addWidget(status);
    column->addWidget(header);

    m_earlier = label(StatusType::caption(), 0.55, this);
    column->addWidget(m_earlier);
    m_empty = label(StatusType::callout(), 0.6, this, true);
    column->addWidget(m_empty);

    m_rowsBox = new QWidget(this);
    m_rowsLayout = new QVBoxLayout(m_rowsBox);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(kSpacing);
    column->addWidget(m_rowsBox);

    m_footnote = label(StatusType::caption2(), 0.5, this, true);
    column->addWidget(m_footnote);

    connect(model, &StatusModel::sessionsChanged, this, &StatusView::updateSessions);
    connect(model, &StatusModel::sessionChanged, this, &StatusView::updateSession);
    connect(model, &StatusModel::askChanged, this, &StatusView::updateAsk);
    connect(model, &StatusModel::tasksChanged, this, &StatusView::updateKind);
    connect(model, &StatusModel::earlierChanged, this, &StatusView::updateEarlier);
    connect(model, &StatusModel::rowsChanged, this, &StatusView::updateRows);
    connect(model, &StatusModel::tickChanged, this, &StatusView::updateTimes);
    // The widgets must all exist by now, since updateSession already reaches the rows and the
    // empty text through updateRows.
    updateSessions();
    updateSession();
    updateAsk();
    updateKind();
    updateEarlier();
    updateRows();
}

// The wrapping footnote makes the layout's height depend on the width, so the height is asked for
// at the fixed width.
QSize StatusView::sizeHint() const
{
    return {kWidth, heightForWidth(kWidth)};
}

void StatusView::updateSessions()
{
    // The menu is rebuilt only when the list itself changes, never on a tick.
    m_menu->clear();
    for (const StatusSession& session : m_model->sessions()) {
        QAction* action = m_menu->addAction(session.title);
        // The session is captured by value, so the action stays usable after the model replaces
        // its list. The model is checked when the action fires, because m_model turns null if the
        // model is destroyed first.
        connect(action, &QAction::triggered, this, [this, session] {
            if (m_model) m_model->watch(session);
        });
    }
}

void StatusView::updateSession()
{
    const QString title = StatusLines::menuLabel(m_model->session());
    // One line: a long title is cut short.
    const int room = kWidth - 2 * kPadding - 24;
    // Measured in the button's own headline font. The room is 300 - 2 * 14 - 24 = 248 pixels, the
    // last 24 being kept for the button's padding and menu mark.
    const QString shown = QFontMetrics(StatusType::headline()).elidedText(title, Qt::ElideRight, room);
    m_menuButton->setText(shown);
    // The tooltip appears only for a title that was cut.
    m_menuButton->setToolTip(shown == title ? QString() : title);
    // The button's text may be cut, so the whole title is kept here for menuText to read.
    m_menuButton->setProperty("fullTitle", title);
    updateRows();  // the empty text depends on whether a session is followed
}

void StatusView::updateAsk()
{
    m_ask->setText(m_model->ask());
    m_ask->setVisible(!m_model->ask().isEmpty());
    // Hiding the request or changing its line count alters the height of the note.
    updateGeometry();
}

// Both texts depend on tasks(), so they are changed together and cannot describe different kinds
// of list.
void StatusView::updateKind()
{
    m_header->setText(StatusLines::header(m_model->tasks()));
    m_footnote->setText(StatusLines::footnote(m_model->tasks()));
    updateGeometry();
}

void StatusView::updateEarlier()
{
    setShown(m_earlier, StatusLines::earlier(m_model->earlier()));
    updateGeometry();
}

void StatusView::updateRows()
{
    const QList<StatusLines::Line> lines = StatusLines::lines(m_model->rows());
    // Rows are kept by position (ids may repeat in a todo list) and only changed
    // where they differ; surplus rows go, missing ones are added at the end.
    while (m_rows.size() > lines.size()) delete m_rows.takeLast();
    // Going from five rows to three deletes the last two widgets, which also leave their layout;
    // going from three to five appends two. The lengths then match, so the indexes in the loop
    // below are valid for both lists.
    while (m_rows.size() < lines.size()) {
        auto* row = new StatusRowView(m_rowsBox);
        m_rowsLayout->addWidget(row);
        m_rows << row;
    }
    for (int i = 0; i < lines.size(); ++i) m_rows[i]->setLine(lines[i]);
    m_rowsBox->setVisible(!lines.isEmpty());
    // No session found because there is no engine to ask: the panel says what is missing.
    const bool followed = m_model->session().has_value();
    // With a session the text is empty(true). Without one, the message from
    // EngineStatus::missing() comes first, and empty(false) is used only when there is no such
    // message.
    const QString none = followed ? StatusLines::empty(true) : EngineStatus::missing().value_or(StatusLines::empty(false));
    setShown(m_empty, lines.isEmpty() ? none : QString());
    updateGeometry();
}

// Runs on each tick and sets only the status text, leaving marks and titles alone. Rows and
// widgets are paired by index, and the loop stops at the shorter list in case the two differ in
// length.
void StatusView::updateTimes()
{
    const QList<StatusRow>& rows = m_model->rows();
    for (int i = 0; i < rows.size() && i < m_rows.size(); ++i) m_rows[i]->setStatus(StatusLines::label(rows[i]));
}

QString StatusView::menuText() const
{
    return m_menuButton->property("fullTitle").toString();
}

// isVisibleTo(this) tells whether the label itself was hidden, so the answer is right even while
// the note is not on screen.
QString StatusView::askText() const
{
    return m_ask->isVisibleTo(this) ? m_ask->text() : QString();
}

QString StatusView::headerText() const
{
    return m_header->text();
}

QString StatusView::earlierText() const
{
    return m_earlier->isVisibleTo(this) ? m_earlier->text() : QString();
}

QString StatusView::emptyText() const
{
    return m_empty->isVisibleTo(this) ? m_empty->text() : QString();
}

QString StatusView::footnoteText() const
{
    return m_footnote->text();
}

int StatusView::rowCount() const
{
    return int(m_rows.size());
}

// An index out of range gives a null pointer, because QList::value falls back to a default value.
const StatusRowView* StatusView::rowView(int i) const
{
    return m_rows.value(i);
}
