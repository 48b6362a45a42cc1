#pragma once
#include "settings/view/PaneForm.h"

#include <functional>

class FormSection;
class NamesSection;
class QProgressBar;
class QPushButton;

// How replies are spoken, how the user is heard, push-to-talk, the Kokoro
// download and the pronunciation names.
class VoicePane : public PaneForm {
    Q_OBJECT
public:
    // `uvFound` answers whether the speech runner is on this computer (asked at each refresh).
    explicit VoicePane(std::function<bool()> uvFound, QWidget* parent = nullptr);
    void refresh() override;

    FormSection* kokoroSection() const { return m_kokoro; }
    QPushButton* downloadButton() const { return m_download; }
    QComboBox* voicePicker() const { return m_voice.box; }
    NamesSection* names() const { return m_names; }

private:
    std::function<bool()> m_uvFound;
    FormSection* m_kokoro;
    QProgressBar* m_progress;
    QWidget* m_downloadRow;
    QPushButton* m_download;
    QLabel* m_uvMissing;
    QLabel* m_failed;
    FormSection* m_voiceSection;
    Toggle m_autoSpeak{};
    Picker m_voice{};
    QLabel* m_recognition;
    FormSection* m_talk;
    Toggle m_talkKeys{};
    Picker m_hotkey{};
    Picker m_style{};
    NamesSection* m_names;
};
