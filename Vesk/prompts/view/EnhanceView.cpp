/*
 * Builds the panel's widgets and keeps them in step with the model. Typing in the ask or the
 * result goes to the model, whose changed signal leads back to refresh; that one method works out
 * the face and sets every button, overlay and the preview from it. The working row, the problem or
 * placeholder text and the preview lie outside the layouts, so resizeEvent places them by hand. A
 * shared clock updates the elapsed time between refreshes.
 */
#include "prompts/view/EnhanceView.h"

#include "base/Time.h"
#include "paste/CaptureKeys.h"
#include "prompts/EnhanceModel.h"
#include "prompts/view/EnhanceField.h"
#include "prompts/view/EnhancePictures.h"
#include "prompts/view/EnhancePreview.h"
#include "ui/Symbols.h"
#include "ui/ThinkingDots.h"
#include "ui/ThinkingDotsClock.h"

#include <QPlainTextEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

QLabel* headline(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    return label;
}

QColor withAlpha(QColor c, qreal alpha)
{
    c.setAlphaF(float(alpha));
    return c;
}

void colour(QLabel* label, const QColor& c)
{
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, c);
    label->setPalette(p);
}

QString wand()
{
    // Drawn from the sparkles shape where no theme has the wand.
    const QString name = QStringLiteral("wand.and.stars");
    // The fallback source means that neither a theme nor the system offered the wand, so the
    // sparkles are named instead.
    return Symbols::sourceOf(name) == Symbols::Source::fallback ? QStringLiteral("sparkles") : name;
}

}  // namespace

// The default keys label reads the stored capture keys at every call, so a refresh picks up keys
// changed since the last one.
EnhanceView::EnhanceView(EnhanceModel& model, Actions actions, QWidget* parent)
    : QWidget(parent), m_model(model), m_actions(std::move(actions)),
      m_keysLabel([] { return CaptureKeys::label(CaptureKeys::stored()); })
{
    setMinimumSize(kMinimum);
    const QColor secondary = withAlpha(palette().color(QPalette::WindowText), 0.6);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 16, 16, 16);
    outer->setSpacing(12);

    auto* columns = new QHBoxLayout;
    columns->setSpacing(14);
    outer->addLayout(columns, 1);

    auto* left = new QVBoxLayout;
    left->setSpacing(6);
    left->addWidget(headline(EnhanceContent::picturesTitle(), this));
    m_pictures = new EnhancePictures(model, this);
    left->addWidget(m_pictures, 1);
    left->addSpacing(6);
    left->addWidget(headline(EnhanceContent::askTitle(), this));
    m_ask = new EnhanceField(EnhanceContent::askPlaceholder(), {}, this);
    m_ask->setFixedHeight(150);
    m_ask->editor()->setAccessibleName(EnhanceContent::askTitle());
    left->addWidget(m_ask);
    columns->addLayout(left, 1);

    auto* right = new QVBoxLayout;
    right->setSpacing(6);
    right->addWidget(headline(EnhanceContent::resultTitle(), this));
    m_result = new EnhanceField(QString(), {}, this);
    m_result->editor()->setAccessibleName(EnhanceContent::resultTitle());
    right->addWidget(m_result, 1);
    columns->addLayout(right, 1);

    // What lies over the result editor's top-left corner.
    m_working = new QWidget(m_result);
    // Clicks pass through to the editor underneath, so the caret can be placed even where the row
    // lies.
    m_working->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* workingRow = new QHBoxLayout(m_working);
    workingRow->setContentsMargins(0, 0, 0, 0);
    workingRow->setSpacing(8);
    m_dots = new ThinkingDots(m_working);
    workingRow->addWidget(m_dots, 0, Qt::AlignVCenter);
    m_elapsed = new QLabel(m_working);
    colour(m_elapsed, secondary);
    workingRow->addWidget(m_elapsed, 0, Qt::AlignVCenter);
    m_over = new QLabel(m_result);
    m_over->setWordWrap(true);
    m_over->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_over->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    m_enhance = new QPushButton(Symbols::icon(wand(), palette().color(QPalette::ButtonText), 16), EnhanceContent::enhanceLabel(), this);
    buttons->addWidget(m_enhance);
    auto* keys = new QLabel(EnhanceContent::shortcutHint(), this);
    QFont small = keys->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    keys->setFont(small);
    colour(keys, secondary);
    buttons->addWidget(keys);
    buttons->addStretch(1);
    m_copy = new QPushButton(EnhanceContent::copyLabel(), this);
    buttons->addWidget(m_copy);
    m_send = new QPushButton(Symbols::icon(QStringLiteral("paperplane.fill"), Qt::white, 16), EnhanceContent::sendLabel(), this);
    m_send->setDefault(true);
    m_send->setStyleSheet(QStringLiteral(
        "QPushButton { background: palette(highlight); color: palette(highlighted-text); border: none; border-radius: 6px; padding: 5px 14px; }"
        "QPushButton:disabled { background: palette(mid); color: palette(midlight); }"));
    buttons->addWidget(m_send);
    outer->addLayout(buttons);

    // Made after the other widgets as a direct child of the view and put in no layout, so that it
    // can cover all of them.
    m_preview = new EnhancePreview(model, this);

    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this);
    shortcut->setContext(Qt::WindowShortcut);
    // Return and the keypad's Enter are different keys to Qt, so each needs its own shortcut.
    auto* enter = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Enter), this);
    enter->setContext(Qt::WindowShortcut);
    for (QShortcut* s : {shortcut, enter})
        connect(s, &QShortcut::activated, this, [this] {
            // Disabling the Enhance button does not disable the shortcuts, so they check the same
            // flag that refresh gives the button.
            if (m_face.enhance) m_model.enhance();
        });
    connect(m_enhance, &QPushButton::clicked, this, [this] { m_model.enhance(); });
    connect(m_copy, &QPushButton::clicked, this, [this] {
        // Either action may be left empty, and calling an empty std::function would throw.
        if (m_actions.copy) m_actions.copy();
    });
    connect(m_send, &QPushButton::clicked, this, [this] {
        if (m_actions.send) m_actions.send();
    });
    connect(m_ask, &EnhanceField::edited, this, [this](const QString& text) { m_model.setDraft(text); });
    connect(m_result, &EnhanceField::edited, this, [this](const QString& text) { m_model.setResult(text); });
    connect(&model, &EnhanceModel::changed, this, &EnhanceView::refresh);
    // The elapsed seconds, about once a second while the row shows.
    ThinkingDotsClock::shared().follow(m_elapsed, [this] { tick(); }, ThinkingDotsClock::kStepsPerSecond);
    // Must come last: refresh touches every widget made above.
    refresh();
}

void EnhanceView::setKeysLabel(std::function<QString()> label)
{
    m_keysLabel = std::move(label);
    // The hint is filled during a refresh, so a new label needs one to appear at once.
    refresh();
}

void EnhanceView::tick()
{
    const QString text = EnhanceContent::elapsed(m_model.since(), Time::now());
    // Runs about once a second; text that has not changed is not set again, which spares the label
    // a new layout.
    if (m_elapsed->text() != text) m_elapsed->setText(text);
}

void EnhanceView::refresh()
{
    using EnhanceContent::Over;
    // Taken first, as everything below reads it, and kept because the shortcuts look at it between
    // refreshes.
    m_face = EnhanceContent::face(m_model);
    m_ask->setText(m_model.draft());
    m_result->setText(m_model.result());
    // An empty function gives an empty label instead of a throwing call.
    m_pictures->refresh(m_keysLabel ? m_keysLabel() : QString());

    m_enhance->setEnabled(m_face.enhance);
    m_copy->setEnabled(m_face.copy);
    m_send->setEnabled(m_face.send);
    if (m_send->toolTip() != m_face.sendTip) m_send->setToolTip(m_face.sendTip);

    m_working->setVisible(m_face.over == Over::working);
    // The time is set right away, without waiting for the clock's next step, and before the row is
    // measured at the end of this method.
    if (m_face.over == Over::working) tick();
    // The problem and the placeholder share one label and differ in colour: orange for a problem,
    // the text colour at 0.3 alpha for the placeholder. In any other state the label is hidden and
    // keeps its last text.
    const bool text = m_face.over == Over::problem || m_face.over == Over::placeholder;
    if (text) {
        if (m_over->text() != m_face.overText) m_over->setText(m_face.overText);
        const QColor c = m_face.over == Over::problem ? QColor(255, 149, 0)
                                                       : withAlpha(palette().color(QPalette::Text), 0.3);
        colour(m_over, c);
    }
    m_over->setVisible(text);
    m_preview->refresh();
    // Called by hand because new texts change the overlays' sizes without the view being resized.
    resizeEvent(nullptr);
}

void EnhanceView::resizeEvent(QResizeEvent* event)
{
    // A null event marks the call from refresh; the base class gets real events only.
    if (event) QWidget::resizeEvent(event);
    m_working->adjustSize();
    m_working->move(12, 12);
    // 11 points are kept free on the left and 12 on the right: a result field 400 wide gives a
    // label of 377. The floor keeps a very narrow field from yielding a negative width.
    const int width = std::max(0, m_result->width() - 11 - 12);
    // A wrapped label's height depends on its width, so that height is used if there is one, and
    // the plain size hint otherwise.
    m_over->setGeometry(11, 6, width, m_over->heightForWidth(width) > 0 ? m_over->heightForWidth(width) : m_over->sizeHint().height());
    // The preview follows every resize here; its own refresh fits it to the parent too.
    m_preview->setGeometry(rect());
}
