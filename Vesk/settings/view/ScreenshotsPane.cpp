/*
 * Lets the user set how pictures are captured, numbered and sent, and shows the capture keys'
 * diagnostics. The constructor builds every row once, with writers that store into the shared
 * Defaults or act on the shared Highlighter; refresh() then reads both again and sets values,
 * texts, visibility and enabled states. Writers whose change affects other rows call refresh()
 * themselves. Values go in through the quiet set() overloads, so a refresh does not set off the
 * writers.
 */
#include "settings/view/ScreenshotsPane.h"

#include "app/Permissions.h"
#include "claudeapp/Highlighter.h"
#include "paste/ClaudeAppSettings.h"
#include "platform/Defaults.h"
#include "platform/ModifierFlags.h"
#include "settings/PaneTexts.h"
#include "ui/CaptureDiagnosticView.h"
#include "ui/FormSection.h"
#include "ui/Symbols.h"
#include "ui/ToggleSwitch.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {
// Off unless stored otherwise; while it is off, refresh() hides both question box rows, whatever
// their own settings hold.
const SettingKey<bool> circleAsk{"labs.circleAsk", false};

// T is deduced from both arguments, so the value must have the key's exact type. That is why the
// pickers' writers convert their QVariant first.
template <typename T>
void store(const SettingKey<T>& key, const T& value)
{
    Defaults::shared().set(key, value);
}
}  // namespace

ScreenshotsPane::ScreenshotsPane(QWidget* parent) : PaneForm(parent)
{
    FormSection* diagnostics = addSection({});
    CaptureDiagnosticView::KeyMonitor keys;
    // Both functions go to the shared highlighter at the time of the call, so the view gets its
    // present state and not a copy from when the pane was built.
    keys.state = [] {
        const Highlighter& h = Highlighter::shared();
        return CaptureDiagnostic::Keys{h.monitorsInstalled(), h.keysLabel(), h.keysSeenAt()};
    };
    keys.reinstall = [] { Highlighter::shared().install(); };
    diagnostics->addRow(new CaptureDiagnosticView(keys, nullptr, diagnostics));

    FormSection* shots = addSection(QStringLiteral("Screenshots"));
    m_number = addToggle(shots, QStringLiteral("Number pictures: 🖼 1, 🖼 2, …"),
                         [](bool on) { store(ClaudeAppSettings::numberPictures, on); });
    m_number.row->setToolTip(PaneTexts::numberHelp());
    m_lines = addPicker(shots, QStringLiteral("Lines between pictures"),
                        [](const QVariant& v) { store(ClaudeAppSettings::pictureLines, v.toLongLong()); });
    m_mode = addPicker(shots, QStringLiteral("Mode"), [](const QVariant& v) { store(ClaudeAppSettings::captureMode, v.toString()); });
    m_mode.box->addItem(Symbols::icon(QStringLiteral("camera.viewfinder"), palette().color(QPalette::WindowText), 16),
                        QStringLiteral("Select area"), QStringLiteral("area"));
    m_mode.box->addItem(Symbols::icon(QStringLiteral("pencil.tip.crop.circle"), palette().color(QPalette::WindowText), 16),
                        QStringLiteral("Draw to highlight"), QStringLiteral("draw"));
    m_ask = addToggle(shots, QStringLiteral("Circle + ask: a question box after each capture"),
                      [this](bool on) {
                          store(ClaudeAppSettings::askAfterCapture, on);
                          // The voice switch can be used only while this one is on, so its enabled
                          // state has to follow at once.
                          refresh();
                      });
    m_askVoice = addToggle(shots, QStringLiteral("Talk in the question box, hear the answer"),
                           [](bool on) { store(ClaudeAppSettings::askWithVoice, on); });
    // The text is left empty because it names the current keys; refresh() fills it in.
    m_start = addToggle(shots, {}, [this](bool on) {
        Highlighter::shared().setEnabled(on);
        refresh();
    });
    m_keys = addPicker(shots, QStringLiteral("Keys"), [](const QVariant& v) { store(ClaudeAppSettings::highlightKeys, v.toLongLong()); });
    m_finish = addPicker(shots, QStringLiteral("Finish when I let go of"),
                         [](const QVariant& v) { store(ClaudeAppSettings::finishOnKeys, v.toBool()); });
    m_allowCapture = addButton(shots, QStringLiteral("Allow Screen Recording…"), [this] {
        Permissions& permissions = Permissions::shared();
        // The order matters: the permission is checked again after the request, the highlighter is
        // told the result, and refresh() then reads it from the highlighter to choose between this
        // button and the capture rows.
        permissions.fix();
        permissions.check();
        Highlighter::shared().setCanCapture(permissions.screen());
        refresh();
    });

    m_send = addSection(QStringLiteral("Screenshots and lens buttons"));
    auto* radios = new QWidget(m_send);
    auto* column = new QVBoxLayout(radios);
    column->setContentsMargins(0, 2, 0, 2);
    column->addWidget(new QLabel(QStringLiteral("Send to"), radios));
    m_targets = new QButtonGroup(this);
    for (const auto& [value, label] : PaneTexts::targets()) {
        auto* radio = new QRadioButton(label, radios);
        // The target's stored value travels on the button itself, for the click handler to save
        // and for refresh() to compare.
        radio->setProperty("target", value);
        m_targets->addButton(radio);
        m_targetButtons << radio;
        column->addWidget(radio);
    }
    connect(m_targets, &QButtonGroup::buttonClicked, this, [this](QAbstractButton* b) {
        store(ClaudeAppSettings::pasteTarget, b->property("target").toString());
        refresh();
    });
    m_send->addRow(radios);
    // Comes last because refresh() uses every control made above, and m_allowCapture and m_send
    // have no value before they are assigned.
    refresh();
}

void ScreenshotsPane::refresh()
{
    const Defaults& d = Defaults::shared();
    const Highlighter& h = Highlighter::shared();
    set(m_number.toggle, d.get(ClaudeAppSettings::numberPictures));
    Choices lines;
    const qint64 storedLines = d.get(ClaudeAppSettings::pictureLines);
    // If the choices were 1, 2 and 3 and the stored count 7, `offered` would stay false and a
    // fourth entry "7" would be added; without it the box would show no selection.
    bool offered = false;
    for (const auto& [n, label] : PaneTexts::lineChoices()) {
        lines.append({QVariant(n), label});
        offered = offered || n == storedLines;
    }
    // A count set elsewhere (by hand, an older build) still shows, as its own choice.
    if (!offered) lines.append({QVariant(storedLines), QString::number(storedLines)});
    set(m_lines.box, lines, QVariant(storedLines));
    m_lines.box->setEnabled(PaneTexts::linesEnabled());
    m_lines.label->setEnabled(PaneTexts::linesEnabled());
    Choices modes;
    // The box's own entries are handed back to set(), so they compare equal and keep the icons
    // given in the constructor; only the selection moves. A stored mode other than "area" or
    // "draw" leaves the box without a selection.
    for (int i = 0; i < m_mode.box->count(); ++i) modes.append({m_mode.box->itemData(i), m_mode.box->itemText(i)});
    set(m_mode.box, modes, d.get(ClaudeAppSettings::captureMode));

    const bool labs = d.get(circleAsk);
    const bool ask = d.get(ClaudeAppSettings::askAfterCapture);
    m_ask.row->setVisible(labs);
    m_askVoice.row->setVisible(labs);
    set(m_ask.toggle, ask);
    set(m_askVoice.toggle, d.get(ClaudeAppSettings::askWithVoice));
    // Without the question box there is nothing to talk in, so the voice row is greyed out but
    // keeps its stored value.
    m_askVoice.toggle->setEnabled(ask);
    m_askVoice.label->setEnabled(ask);

    const bool can = h.canCapture();
    const bool on = h.enabled();
    // The three capture rows and the permission button's row take turns: one set shows when
    // capture is possible, the other when it is not.
    for (QWidget* row : {m_start.row, m_keys.row, m_finish.row}) row->setVisible(can);
    m_allowCapture->parentWidget()->setVisible(!can);
    m_start.label->setText(PaneTexts::startWith(h.keysLabel()));
    m_start.toggle->setAccessibleName(m_start.label->text());  // the row's words name its switch
    set(m_start.toggle, on);
    Choices triggers;
    for (const ModifierFlags::Trigger& t : ModifierFlags::triggers()) triggers.append({QVariant(qint64(t.flags)), t.label});
    set(m_keys.box, triggers, QVariant(d.get(ClaudeAppSettings::highlightKeys)));
    set(m_finish.box,
        {{false, QStringLiteral("The mouse: one drag")}, {true, QStringLiteral("The keys: draw as much as I like first")}},
        d.get(ClaudeAppSettings::finishOnKeys));
    // The start switch is left out, since it must stay usable to turn the highlighter on again.
    for (QWidget* w : {static_cast<QWidget*>(m_keys.box), static_cast<QWidget*>(m_keys.label),
                       static_cast<QWidget*>(m_finish.box), static_cast<QWidget*>(m_finish.label)})
        w->setEnabled(on);

    // Anything but a known target sends to Claude.
    QString target = d.get(ClaudeAppSettings::pasteTarget);
    bool known = false;
    for (const auto& t : PaneTexts::targets()) known = known || t.first == target;
    // Only the display falls back; the unknown stored value stays until the user clicks a target.
    if (!known) target = ClaudeAppSettings::pasteTarget.fallback;
    for (QRadioButton* radio : m_targetButtons) {
        const QSignalBlocker quiet(radio);
        // The group is exclusive, so unchecking its checked button has no effect; checking the
        // matching one is what clears the earlier choice.
        radio->setChecked(radio->property("target").toString() == target);
    }
    m_send->setFooter(PaneTexts::targetFooter(target));
}
