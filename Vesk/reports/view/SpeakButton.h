#pragma once
#include <QToolButton>

class Voice;

// "Read aloud" under a reply; "Stop" while the voice reads this very text.
class SpeakButton : public QToolButton {
    Q_OBJECT
public:
    SpeakButton(const QString& id, const QString& text, Voice& voice, QWidget* parent = nullptr);
    SpeakButton(const QString& id, const QString& text, QWidget* parent = nullptr);

    bool speaking() const;
    void setSpeech(const QString& text) { m_text = text; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void follow();
    void press();

    QString m_id;
    QString m_text;
    Voice& m_voice;
};
