/*
 * Builds the voice settings (the Kokoro download, the voice, the talk keys and the names) and
 * keeps them level with the shared objects behind them. The pane holds no setting of its own: the
 * toggles, pickers and buttons made here act directly on Voice, VoiceAgent, KokoroInstaller or
 * Defaults, and refresh() reads the state back from them. Change signals from the first three run
 * refresh() too, so a change made elsewhere also shows here. The constructor makes every widget
 * before its first refresh(), which uses them without null checks.
 */
#include "settings/view/VoicePane.h"

#include "app/Mirel.h"
#include "platform/Defaults.h"
#include "settings/PaneTexts.h"
#include "ui/FormSection.h"
#include "ui/ToggleSwitch.h"
#include "voice/KokoroInstaller.h"
#include "voice/Voice.h"
#include "voice/VoiceAgent.h"
#include "voice/view/NamesSection.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Put together at each press of the test button, so it speaks the name in use at that moment.
QString testLine()
{
    return QStringLiteral("Hi, I'm ") + Mirel::name() + QStringLiteral(". This is how I sound.");
}
}  // namespace

VoicePane::VoicePane(std::function<bool()> uvFound, QWidget* parent) : PaneForm(parent), m_uvFound(std::move(uvFound))
{
    Voice& voice = Voice::shared();
    VoiceAgent& agent = VoiceAgent::shared();
    KokoroInstaller& installer = KokoroInstaller::shared();

    m_kokoro = addSection({});
    // The progress bar and the download line take turns in one row.
    auto* first = new QWidget(m_kokoro);
    auto* firstColumn = new QVBoxLayout(first);
    firstColumn->setContentsMargins(0, 0, 0, 0);
    m_progress = new QProgressBar(first);
    // A thousand steps, to go with the scaling in refresh(): a fraction of 0.4567 becomes 456, so
    // the bar moves in tenths of a percent.
    m_progress->setRange(0, 1000);
    m_progress->setTextVisible(true);
    firstColumn->addWidget(m_progress);
    m_downloadRow = new QWidget(first);
    firstColumn->addWidget(m_downloadRow);
    auto* downloadLine = new QHBoxLayout(m_downloadRow);
    downloadLine->setContentsMargins(0, 2, 0, 2);
    auto* headline = new QLabel(QStringLiteral("Kokoro voices"), m_downloadRow);
    QFont f = headline->font();
    f.setWeight(QFont::DemiBold);
    headline->setFont(f);
    downloadLine->addWidget(headline, 1);
    m_download = new QPushButton(QStringLiteral("Download (330 MB)"), m_downloadRow);
    // The click only starts the installer; the change from download line to progress bar comes
    // through its changed signal and refresh().
    connect(m_download, &QPushButton::clicked, this, [] { KokoroInstaller::shared().start(); });
    downloadLine->addWidget(m_download);
    m_kokoro->addRow(first);
    m_uvMissing = addCaption(m_kokoro, PaneTexts::uvMissing());
    m_failed = new QLabel(m_kokoro);
    m_failed->setWordWrap(true);
    m_failed->setStyleSheet(QStringLiteral("color: #e0443e"));
    m_kokoro->addRow(m_failed);

    m_voiceSection = addSection(QStringLiteral("Voice"));
    // This setting goes straight to Defaults and has no change signal connected below, so a change
    // made elsewhere shows at the next refresh().
    m_autoSpeak = addToggle(m_voiceSection,
                            QStringLiteral("Read Chat replies aloud when they arrive (never pulls, voice or Telegram)"),
                            [](bool on) { Defaults::shared().set(VoiceSettings::autoSpeak, on); });
    m_voice = addPicker(m_voiceSection, QStringLiteral("Voice"), [](const QVariant& v) { Voice::shared().setVoiceID(v.toString()); });
    addButton(m_voiceSection, QStringLiteral("Test voice"), [] { Voice::shared().speak(testLine(), QStringLiteral("test")); });
    m_recognition = addCaption(m_voiceSection);

    m_talk = addSection({});
    m_talkKeys = addToggle(m_talk, QStringLiteral("Talk keys on (the dock tile always works by holding it)"),
                           [](bool on) { VoiceAgent::shared().setEnabled(on); });
    // The picker hands back only an id, which is matched against the known hotkeys; an id that
    // matches none changes nothing.
    m_hotkey = addPicker(m_talk, QStringLiteral("Hold to talk"), [](const QVariant& v) {
        for (const VoiceAgent::Hotkey& h : VoiceAgent::Hotkey::all())
            if (h.id == v.toString()) VoiceAgent::shared().setHotkey(h);
    });
    // Text that names no style gives no value here, and the current style stays.
    m_style = addPicker(m_talk, QStringLiteral("Answer style"), [](const QVariant& v) {
        if (const auto style = VoiceAgent::styleFrom(v.toString())) VoiceAgent::shared().setStyle(*style);
    });
    m_talk->setFooter(PaneTexts::talkFooter());

    // The installed state given here is only the starting one; refresh() passes on later changes
    // through setSpeechInstalled().
    m_names = new NamesSection(PaneTexts::kokoroInstalled(), this);
    m_column->insertWidget(m_column->count() - 1, m_names);
    connect(m_names, &NamesSection::playRequested, this,
            [](const QString& text) { Voice::shared().speak(text, QStringLiteral("names")); });

    // Naming the pane as receiver lets Qt drop these connections when it is destroyed, so the
    // shared objects never call a pane that is gone.
    connect(&installer, &KokoroInstaller::changed, this, &VoicePane::refresh);
    connect(&voice, &Voice::voiceIDChanged, this, &VoicePane::refresh);
    connect(&agent, &VoiceAgent::enabledChanged, this, &VoicePane::refresh);
    connect(&agent, &VoiceAgent::hotkeyChanged, this, &VoicePane::refresh);
    connect(&agent, &VoiceAgent::styleChanged, this, &VoicePane::refresh);
    refresh();
}

void VoicePane::refresh()
{
    const KokoroInstaller& installer = KokoroInstaller::shared();
    // Read once and used for the download section, the voice list, the footer and the names, so
    // they agree within one pass.
    const bool installed = PaneTexts::kokoroInstalled();
    const bool uv = m_uvFound();
    m_kokoro->setVisible(!installed);
    // The bar and the download line get opposite conditions, so exactly one of them takes the row.
    m_progress->setVisible(installer.running());
    m_progress->setValue(int(installer.fraction() * 1000));
    m_progress->setFormat(PaneTexts::downloadingLabel(installer.fraction()));
    m_downloadRow->setVisible(!installer.running());
    m_download->setEnabled(uv);
    // With no download running and no runner found, the line stays visible with its button
    // disabled and this note explains why. Once a download runs, this note and the failure text
    // both hide.
    m_uvMissing->setVisible(!installer.running() && !uv);
    const auto failed = installer.failed();
    m_failed->setVisible(!installer.running() && failed.has_value());
    m_failed->setText(failed.value_or(QString()));
    m_kokoro->setFooter(PaneTexts::kokoroFooter());

    set(m_autoSpeak.toggle, Defaults::shared().get(VoiceSettings::autoSpeak));
    // The list is rebuilt each time because the voices on offer depend on whether Kokoro is
    // installed.
    Choices voices;
    for (const auto& [id, label] : PaneTexts::voiceChoices(installed)) voices.append({id, label});
    set(m_voice.box, voices, Voice::shared().voiceID());
    SpeechRecognizer& recognizer = Voice::shared().recognizer();
    // Two conditions go in as one flag: the recognizer must be available and also able to work on
    // the device.
    m_recognition->setText(PaneTexts::recognitionCaption(recognizer.isAvailable() && recognizer.supportsOnDeviceRecognition()));
    m_voiceSection->setFooter(installed ? QStringLiteral("Ten Kokoro voices, made on this computer.") : QString());

    const VoiceAgent& agent = VoiceAgent::shared();
    // Set here and not when the section is made, because the name can change while the pane
    // exists.
    m_talk->setHeader(QStringLiteral("Talk to ") + Mirel::name());
    set(m_talkKeys.toggle, agent.enabled());
    Choices hotkeys;
    for (const auto& [id, keys] : PaneTexts::hotkeyChoices()) hotkeys.append({id, keys});
    set(m_hotkey.box, hotkeys, agent.hotkey().id);
    Choices styles;
    // The raw value is the key of each entry, the same text the picker's callback turns back into
    // a style with styleFrom().
    for (VoiceAgent::Style s : VoiceAgent::allStyles()) styles.append({VoiceAgent::rawValue(s), VoiceAgent::label(s)});
    set(m_style.box, styles, VoiceAgent::rawValue(agent.style()));
    m_names->setSpeechInstalled(installed);
}
