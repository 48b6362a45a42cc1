/*
 * Runs the message field's logic between the caller's text, the voice service and the send
 * callback. Typed and dictated text both pass through setMessage() to the caller's binding, and
 * submit() reads it back from there. Setters emit changed() only on a real change. The callbacks
 * may destroy the model, so submit() and the dictation callback check a QPointer before touching
 * members.
 */
#include "reports/ComposerModel.h"

#include "voice/Voice.h"

#include <QPointer>

ComposerModel::ComposerModel(Voice& voice, Binding message, QObject* parent)
    : QObject(parent), m_voice(voice), m_message(std::move(message))
{
    connect(&voice, &Voice::heardChanged, this, &ComposerModel::heard);
    connect(&voice, &Voice::listeningChanged, this, &ComposerModel::changed);
}

void ComposerModel::setMessage(const QString& text)
{
    if (text == message()) return;
    m_message.set(text);
    Q_EMIT changed();
}

void ComposerModel::setPlaceholder(const QString& text)
{
    if (text == m_placeholder) return;
    m_placeholder = text;
    Q_EMIT changed();
}

void ComposerModel::setBusy(bool busy)
{
    if (busy == m_busy) return;
    m_busy = busy;
    Q_EMIT changed();
}

void ComposerModel::setImage(const std::optional<QByteArray>& png)
{
    if (png == m_image) return;
    m_image = png;
    Q_EMIT changed();
}

QString ComposerModel::prompt() const { return listening() ? QStringLiteral("Listening…") : m_placeholder; }

bool ComposerModel::listening() const { return m_voice.listening(); }

bool ComposerModel::canSend() const
{
    if (m_busy) return false;
    return !message().trimmed().isEmpty() || m_image.has_value();
}

bool ComposerModel::submit()
{
    QString text = message().trimmed();
    // Blank text with a screenshot sends the fixed question instead.
    if (text.isEmpty() && m_image) text = screenshotQuestion();
    if (text.isEmpty() || m_busy) return false;
    // The sender may take this field away (a new chat selects its conversation).
    QPointer<ComposerModel> self(this);
    const std::optional<QString> kept = m_send ? m_send(text) : std::nullopt;
    // The model is gone here, so only the local result is used.
    if (!self) return !kept;
    if (kept) {
        // Not sent: the text stays where the user can send it elsewhere.
        m_notice = *kept;
        Q_EMIT changed();
        return false;
    }
    m_notice.clear();
    m_message.set(QString());
    Q_EMIT changed();
    return true;
}

void ComposerModel::returnKey(bool lineBreak)
{
    if (lineBreak) setMessage(message() + QLatin1Char('\n'));
    else submit();
}

void ComposerModel::dropImage()
{
    if (m_dropImage) m_dropImage();
}

void ComposerModel::pressMic()
{
    m_holding = true;
    m_tried = false;
    tryListening();
}

void ComposerModel::moveMic()
{
    if (m_holding) tryListening();
}

void ComposerModel::tryListening()
{
    // A try counts only once it gets past this check, so a hold begun while busy can still start
    // listening on a later move.
    if (m_tried || m_busy || m_voice.listening()) return;
    m_tried = true;
    m_voice.startListening();
}

void ComposerModel::releaseMic()
{
    m_holding = false;
    QPointer<ComposerModel> self(this);
    m_voice.finishListening([self](const QString& text) {
        if (!self) return;
        if (!text.isEmpty()) {
            // submit() reads the text through the binding, so it must be stored first. If submit()
            // refuses because the model is busy, the words stay in the field.
            self->setMessage(text);
            self->submit();
        } else if (self->message() == QStringLiteral("…")) {
            self->setMessage(QString());
        }
    });
}

void ComposerModel::heard(const QString& text)
{
    // Text arriving after listening has ended is ignored, so it can't overwrite the field. While
    // listening, a lone "…" shows as an empty field.
    if (!m_voice.listening()) return;
    setMessage(text == QStringLiteral("…") ? QString() : text);
}
