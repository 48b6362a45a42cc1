/*
 * Builds a pane that shows live whether each permission is given, whether the key monitor is
 * installed and when the keys were last seen. The constructor makes the labels once; after that
 * refresh() just rewrites their texts, from the diagnostic and from the key monitor's `state`
 * callback. rows() fixes the order that the constructor, refresh() and valueText() share by index.
 * Sampling runs from showEvent() to hideEvent(), and each sample leads to a refresh.
 */
#include "ui/CaptureDiagnosticView.h"

#include "app/Access.h"
#include "app/AppName.h"
#include "app/Permissions.h"
#include "platform/PermissionProbe.h"
#include "ui/ToneColor.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel* secondary(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    ToneColor::follow(label, ToneColor::secondaryText());
    return label;
}

// Works on its own copy of the font: 10 points become 8.5. The font must be sized in points, as Qt
// returns -1 from pointSizeF() for one sized in pixels.
QFont caption(QFont f)
{
    f.setPointSizeF(f.pointSizeF() * 0.85);
    return f;
}

}  // namespace

// A diagnostic passed in stays the caller's and has to outlive the view, which still calls it when
// shown or hidden. With null the view makes its own, as a child that goes with it.
CaptureDiagnosticView::CaptureDiagnosticView(KeyMonitor keys, CaptureDiagnostic* diagnostic, QWidget* parent)
    : QWidget(parent), m_keys(std::move(keys)),
      m_d(diagnostic ? diagnostic : new CaptureDiagnostic(PermissionProbe::shared(), this))
{
    auto* outer = new QVBoxLayout(this);
    auto* head = secondary(header(), this);
    QFont bold = head->font();
    bold.setWeight(QFont::DemiBold);
    head->setFont(bold);
    outer->addWidget(head);

    auto* grid = new QGridLayout();
    grid->setColumnStretch(0, 1);
    grid->setVerticalSpacing(10);
    const QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Only the number of rows and their notes are used from this call; titles and values are
    // filled by refresh() at the end.
    const QList<Row> first = rows({});
    // Runs one past the rows on purpose: with four rows, 0 to 3 are theirs and 4 is the "Last
    // seen" line, which has no note and is kept in m_seenTitle and m_seenValue.
    for (int i = 0; i <= first.size(); ++i) {
        auto* stack = new QVBoxLayout();
        stack->setSpacing(1);
        auto* title = new QLabel(this);
        // Wrapped, so the pane fits a narrow settings window and its values stay in view.
        title->setWordWrap(true);
        stack->addWidget(title);
        auto* value = secondary(QString(), this);
        value->setFont(mono);
        if (i < first.size()) {
            auto* note = secondary(first[i].note, this);
            note->setFont(caption(note->font()));
            note->setWordWrap(true);
            stack->addWidget(note);
            m_titles << title;
            m_values << value;
        } else {
            m_seenTitle = title;
            m_seenValue = value;
        }
        grid->addLayout(stack, i, 0);
        grid->addWidget(value, i, 1, Qt::AlignRight | Qt::AlignVCenter);
    }
    outer->addLayout(grid);

    auto* buttons = new QHBoxLayout();
    auto* readd = new QPushButton(QStringLiteral("Re-add the key monitor"), this);
    connect(readd, &QPushButton::clicked, this, [this] {
        // Either callback of the key monitor may be empty, so it is tested before the call. The
        // refresh shows the outcome at once instead of with the next sample.
        if (m_keys.reinstall) m_keys.reinstall();
        refresh();
    });
    auto* reopen = new QPushButton(reopenTitle(), this);
    connect(reopen, &QPushButton::clicked, this, [] { Permissions::reopen(); });
    auto* copy = new QPushButton(QStringLiteral("Copy"), this);
    connect(copy, &QPushButton::clicked, this, [this] {
        QClipboard* board = QGuiApplication::clipboard();
        board->clear();
        // Put together at the click, so the copy holds the keys' state of that moment, or a
        // default one without a `state` callback.
        board->setText(m_d->text(m_keys.state ? m_keys.state() : CaptureDiagnostic::Keys{}));
    });
    // Two rows: side by side they are wider than the settings window leaves the pane.
    buttons->addWidget(readd);
    buttons->addStretch(1);
    auto* more = new QHBoxLayout();
    more->addWidget(reopen);
    more->addStretch(1);
    more->addWidget(copy);
    outer->addLayout(buttons);
    outer->addLayout(more);

    // Left empty here, since its text names the keys and refresh() knows their label.
    m_footer = secondary(QString(), this);
    m_footer->setWordWrap(true);
    m_footer->setFont(caption(m_footer->font()));
    outer->addWidget(m_footer);

    // The keys' state moves without the model: every sample redraws both.
    connect(m_d, &CaptureDiagnostic::sampled, this, &CaptureDiagnosticView::refresh);
    refresh();
}

QString CaptureDiagnosticView::header()
{
    return QStringLiteral("What the desktop says");
}

QString CaptureDiagnosticView::reopenTitle()
{
    return QStringLiteral("Reopen ") + AppName::shown();
}

QString CaptureDiagnosticView::footer(const QString& keysLabel)
{
    return QStringLiteral("Live, every second. Hold ") + keysLabel
        + QStringLiteral(" anywhere: “Last seen” should change. If ") + Access::label()
        + QStringLiteral(" says Not allowed while its switch is on, the desktop is holding an old switch: run ")
        + Permissions::resetCommand() + QStringLiteral(" in a terminal, reopen, and turn it on again.");
}

// The order is a contract: refresh() pairs these with the labels by index, and valueText() takes
// index 3 for the key monitor. A row added before that one means changing the number there.
QList<CaptureDiagnosticView::Row> CaptureDiagnosticView::rows(const CaptureDiagnostic::Keys& keys) const
{
    return {
        {Access::label(), m_d->trusted(), QStringLiteral("Needed for the keys and pasting into Claude")},
        {QStringLiteral("Screen Recording"), m_d->screen(), QStringLiteral("Needed to capture")},
        {QStringLiteral("Key watching"), m_d->input(), QStringLiteral("Needs an X11 session with XInput")},
        {QStringLiteral("Key monitor installed"), keys.monitorsInstalled,
         QStringLiteral("Added when ") + Access::label() + QStringLiteral(" is on")},
    };
}

QString CaptureDiagnosticView::valueText(int row, bool value)
{
    // The monitor is something the app installs, not a permission, so it reads On or Off where the
    // other rows read Allowed or Not allowed.
    if (row == 3) return value ? QStringLiteral("On") : QStringLiteral("Off");
    return value ? QStringLiteral("Allowed") : QStringLiteral("Not allowed");
}

void CaptureDiagnosticView::refresh()
{
    const CaptureDiagnostic::Keys keys = m_keys.state ? m_keys.state() : CaptureDiagnostic::Keys{};
    const QList<Row> now = rows(keys);
    // Bounded by both lists, so a row without a label made for it in the constructor is skipped.
    for (int i = 0; i < now.size() && i < m_titles.size(); ++i) {
        m_titles[i]->setText(now[i].title);
        m_values[i]->setText(valueText(i, now[i].value));
    }
    m_seenTitle->setText(QStringLiteral("Last ") + keys.keysLabel + QStringLiteral(" seen"));
    m_seenValue->setText(CaptureDiagnostic::seenText(keys.keysSeenAt));
    m_footer->setText(footer(keys.keysLabel));
}

void CaptureDiagnosticView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Sampling starts with the pane in view, and the refresh after it replaces texts left from the
    // last time it was shown without waiting for a sample.
    m_d->start();
    refresh();
}

void CaptureDiagnosticView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A hidden pane needs no samples; the next showEvent() starts them again.
    m_d->stop();
}
