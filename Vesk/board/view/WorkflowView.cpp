/*
 * Builds the practice page once in the constructor, then fills it again from the model each time
 * the model reports a change. Both footer buttons act on the model alone, so a click reaches the
 * screen only through the model's changed signal and sync(). Sections are held by repository and
 * m_order remembers the order last laid out, which lets sync() leave the layout alone while the
 * list of repositories stays the same. The reading methods answer from the widgets and m_order, so
 * they tell what is shown rather than what the model holds.
 */
#include "board/view/WorkflowView.h"

#include "board/WorkflowContent.h"
#include "board/WorkflowMock.h"
#include "board/view/BoardLook.h"
#include "board/view/WorkflowSection.h"
#include "ui/Divider.h"
#include "ui/SecondaryLabel.h"
#include "ui/Symbols.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The parent owns the label, so a caller only has to place it in a layout.
QLabel* symbol(const QString& name, const QColor& colour, int size, QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setPixmap(Symbols::icon(name, colour, size).pixmap(size));
    return l;
}

}  // namespace

WorkflowView::WorkflowView(WorkflowMock& flow, QWidget* parent) : QWidget(parent), m_flow(&flow)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The step bar.
    auto* steps = new QHBoxLayout;
    steps->setContentsMargins(16, 10, 16, 10);
    steps->setSpacing(6);
    QColor tertiary = palette().color(QPalette::WindowText);
    tertiary.setAlphaF(0.3);
    for (int i = 0; i < WorkflowMock::steps().size(); ++i) {
        // A chevron goes before each chip but the first, so three steps would give two chevrons.
        if (i > 0) steps->addWidget(symbol(QStringLiteral("chevron.right"), tertiary, 9, this));
        auto* chip = new QLabel(WorkflowContent::chip(i), this);
        BoardLook::style(chip, BoardLook::callout);
        steps->addWidget(chip);
        // A chip's index here is its step number; sync() and highlightedChip() rely on that.
        m_chips << chip;
    }
    steps->addStretch(1);
    m_milestone = new SecondaryLabel(QString(), this, BoardLook::callout);
    m_milestone->setWordWrap(false);
    steps->addWidget(m_milestone);
    column->addLayout(steps);

    // The practice line.
    auto* practice = new QHBoxLayout;
    practice->setContentsMargins(16, 0, 16, 6);
    practice->setSpacing(4);
    practice->addWidget(symbol(QStringLiteral("info.circle"), BoardLook::secondary(palette()), 11, this));
    auto* line = new SecondaryLabel(WorkflowContent::practiceLine(), this, BoardLook::caption);
    practice->addWidget(line, 1);
    column->addLayout(practice);
    column->addWidget(Divider::line(this));

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* inner = new QWidget(scroll);
    m_list = new QVBoxLayout(inner);
    m_list->setContentsMargins(16, 16, 16, 16);
    m_list->setSpacing(16);
    // This stretch keeps the sections at the top. sync() inserts them from index 0, so it stays
    // last in the layout.
    m_list->addStretch(1);
    scroll->setWidget(inner);
    column->addWidget(scroll, 1);
    column->addWidget(Divider::line(this));

    // The footer.
    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(12, 12, 12, 12);
    footer->setSpacing(10);
    m_spinner = new Spinner(this);
    m_footer = new SecondaryLabel(QString(), this, BoardLook::callout);
    m_footer->setWordWrap(false);
    footer->addWidget(m_spinner);
    footer->addWidget(m_footer);
    footer->addStretch(1);
    m_startOver = new QPushButton(QStringLiteral("Start over"), this);
    m_startOver->setFlat(true);
    // In a dialog, an auto-default button that gets the focus would take Return away from the
    // action button.
    m_startOver->setAutoDefault(false);
    m_startOver->setCursor(Qt::PointingHandCursor);
    m_startOver->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0 4px; }"));
    BoardLook::setTextColor(m_startOver, BoardLook::accent(palette()));
    connect(m_startOver, &QPushButton::clicked, this, [this] {
        // The guarded pointer turns null when the model is destroyed, and a click then does
        // nothing.
        if (m_flow) m_flow->reset();
    });
    m_action = new QPushButton(this);
    m_action->setAutoDefault(false);
    m_action->setDefault(true);
    m_action->setToolTip(QStringLiteral("Return"));
    connect(m_action, &QPushButton::clicked, this, [this] {
        if (m_flow) WorkflowContent::press(*m_flow);
    });
    footer->addWidget(m_startOver);
    footer->addWidget(m_action);
    column->addLayout(footer);

    // The view itself has to be able to hold the focus, by click or Tab, for keyPressEvent() to
    // see Return.
    setFocusPolicy(Qt::StrongFocus);
    connect(&flow, &WorkflowMock::changed, this, &WorkflowView::sync);
    // The first fill comes last, because it touches the chips, list, spinner and footer made
    // above.
    sync();
}

void WorkflowView::sync()
{
    // Once the model is gone the page keeps its last contents.
    if (!m_flow) return;
    const int step = m_flow->step();
    // At step 2, chips 0 and 1 have the plain text colour, chip 2 is also bolder and tinted, and
    // chips from 3 on are dimmed.
    for (int i = 0; i < m_chips.size(); ++i) {
        QLabel* chip = m_chips[i];
        const bool current = i == step;
        QFont f = chip->font();
        f.setWeight(current ? QFont::DemiBold : QFont::Normal);
        chip->setFont(f);
        QColor fill = BoardLook::accent(palette());
        fill.setAlphaF(current ? 0.18 : 0.0);
        const QColor text = i > step ? BoardLook::secondary(palette()) : palette().color(QPalette::WindowText);
        // The colours are written with their alpha, otherwise the clear fill of the other chips
        // would turn solid. The radius is half the text height plus the 4px padding, which rounds
        // the ends fully: a 16px font height gives 12, half of the 24px chip.
        chip->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: %3px; padding: 4px 10px; }")
                                .arg(fill.name(QColor::HexArgb), text.name(QColor::HexArgb))
                                .arg(chip->fontMetrics().height() / 2 + 4));
        // Kept for highlightedChip(), which reads this mark instead of the style.
        chip->setProperty("current", current);
    }
    m_milestone->setText(QStringLiteral("Milestone ") + QString::number(m_flow->milestone()));

    const QStringList repos = m_flow->repos();
    // Sections whose repository has gone are dropped first. erase() returns the next entry, so the
    // iterator is advanced by hand only when an entry stays.
    for (auto it = m_sections.begin(); it != m_sections.end();) {
        if (repos.contains(it.key())) {
            ++it;
            continue;
        }
        // The section leaves the page at once, but its deletion waits for the event loop, so one
        // whose own signal led here is not destroyed while its handler still runs.
        m_list->removeWidget(*it);
        (*it)->hide();
        (*it)->deleteLater();
        it = m_sections.erase(it);
    }
    QWidget* inner = m_list->parentWidget();
    for (const QString& repo : repos) {
        // The lookup adds a null entry for a new repository, and the assignment through the
        // reference fills it. A known repository keeps its widget.
        WorkflowSection*& s = m_sections[repo];
        if (!s) s = new WorkflowSection(*m_flow, repo, inner);
        s->sync();
    }
    // Taking out all the sections before putting them back makes index i the exact place, with
    // only the stretch behind them. A new section also enters the layout here, since its
    // repository changes the list, and it must be shown explicitly because a child made after its
    // parent is on screen starts hidden.
    if (repos != m_order) {
        for (const QString& repo : repos) m_list->removeWidget(m_sections.value(repo));
        for (int i = 0; i < repos.size(); ++i) m_list->insertWidget(i, m_sections.value(repos[i]));
        for (const QString& repo : repos) m_sections.value(repo)->setVisible(true);
        m_order = repos;
    }

    const bool thinking = m_flow->thinking();
    m_spinner->setVisible(thinking);
    m_footer->setText(thinking ? WorkflowContent::thinkingText() : WorkflowContent::hint(*m_flow));
    // The enabled state also governs the Return key, as keyPressEvent() checks it.
    const WorkflowContent::Action action = WorkflowContent::action(*m_flow);
    m_action->setText(action.text);
    m_action->setEnabled(action.enabled);
}

QStringList WorkflowView::chipTexts() const
{
    QStringList out;
    for (QLabel* chip : m_chips) out << chip->text();
    return out;
}

// Gives -1 when the model's step matches none of the chips.
int WorkflowView::highlightedChip() const
{
    for (int i = 0; i < m_chips.size(); ++i)
        if (m_chips[i]->property("current").toBool()) return i;
    return -1;
}

QString WorkflowView::milestoneText() const
{
    return m_milestone->text();
}

QString WorkflowView::footerText() const
{
    return m_footer->text();
}

bool WorkflowView::spinning() const
{
    // Asks for the spinner's own hidden state, so the answer holds even while the window is not on
    // screen.
    return !m_spinner->isHidden();
}

QStringList WorkflowView::sections() const
{
    return m_order;
}

void WorkflowView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A switch of appearance: the colours worked out from the palette follow.
    if (event->type() != QEvent::PaletteChange) return;
    // sync() does not touch this button's colour, so it is renewed here.
    BoardLook::setTextColor(m_startOver, BoardLook::accent(palette()));
    sync();
}

void WorkflowView::keyPressEvent(QKeyEvent* event)
{
    // Return presses the step's button (the question box keeps its own Return).
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Return is used up even while the button is disabled, so it does not travel on to a parent
    // widget. Key_Enter is the one on the keypad.
    if (enter) {
        if (m_action->isEnabled()) m_action->click();
        return;
    }
    QWidget::keyPressEvent(event);
}
