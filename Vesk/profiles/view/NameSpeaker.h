#pragma once
#include <QToolButton>
#include <optional>

// A speaker beside a name: lets the user hear how the app's voice says it. It can
// be clicked only while the Kokoro model is installed, which is looked at again
// each time the button is shown or its window comes forward.
class NameSpeaker : public QToolButton {
    Q_OBJECT
public:
    NameSpeaker(const QString& name, const std::optional<QString>& voice, QWidget* parent = nullptr);

    // Looks for the model again and enables the button by it.
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString m_name;
    std::optional<QString> m_voice;
};
