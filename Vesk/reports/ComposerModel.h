#pragma once
#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class Voice;

// The hub's message field without widgets: the text it is bound to, its prompt,
// whether it may send, Return, the send itself and hold-to-talk on the voice
// service. The text lives with the caller (the hub state); the field keeps only
// the notice of a message that could not go out.
class ComposerModel : public QObject {
    Q_OBJECT
public:
    // The caller's text: how to read it and how to write it.
    struct Binding {
        std::function<QString()> get;
        std::function<void(const QString&)> set;
    };
    // Takes the final text; answers nothing when it went out, else why it was kept.
    using Send = std::function<std::optional<QString>(const QString& text)>;

    ComposerModel(Voice& voice, Binding message, QObject* parent = nullptr);

    QString message() const { return m_message.get(); }
    void setMessage(const QString& text);

    QString placeholder() const { return m_placeholder; }
    void setPlaceholder(const QString& text);
    bool busy() const { return m_busy; }
    void setBusy(bool busy);
    // The PNG data of a waiting screenshot; it counts as present even when it does not decode.
    const std::optional<QByteArray>& image() const { return m_image; }
    void setImage(const std::optional<QByteArray>& png);
    void setDropImage(std::function<void()> drop) { m_dropImage = std::move(drop); }
    void setSend(Send send) { m_send = std::move(send); }

    // "Listening…" while dictation runs, else the placeholder.
    QString prompt() const;
    bool listening() const;
    // The send button: not while busy, nor with a blank text and no screenshot.
    // Blank is what submit() trims, line breaks included.
    bool canSend() const;
    // Why the last message stayed in the field; empty once one goes out.
    QString notice() const { return m_notice; }

    // Hands the trimmed text (or the screenshot question) to `send` and then
    // empties the field; nothing while busy or with nothing to send. True when
    // the text went out.
    bool submit();
    // Return in the field: with Shift or Alt a line break, else submit().
    void returnKey(bool lineBreak);
    void dropImage();

    // Hold-to-talk: the press starts dictation unless busy or already listening
    // (one try per hold, so a refused permission is not asked again as the press
    // moves); the release finishes it, and words heard replace the text and go out.
    void pressMic();
    void moveMic();
    void releaseMic();

    // The caller's text changed behind the model's back.
    void refresh() { Q_EMIT changed(); }

    static QString screenshotQuestion() { return QStringLiteral("What's in this screenshot?"); }

Q_SIGNALS:
    void changed();

private:
    void tryListening();
    void heard(const QString& text);

    Voice& m_voice;
    Binding m_message;
    QString m_placeholder;
    bool m_busy = false;
    std::optional<QByteArray> m_image;
    std::function<void()> m_dropImage;
    Send m_send;
    QString m_notice;
    bool m_holding = false;
    bool m_tried = false;
};
