#pragma once
#include "platform/SpeechRecognizer.h"

#include <QObject>
#include <QString>
#include <functional>
#include <qcoro/qcorotask.h>

class VoiceDictation;

// Speech in and out: dictation from the microphone with the words heard so far,
// transcription of audio files, and the rewrites that turn a text written for
// the screen into one for the ear. Confined to the main thread, except the two
// rewrites, which keep no state and may run on any thread.
class Voice : public QObject {
    Q_OBJECT
public:
    static Voice& shared();
    explicit Voice(SpeechRecognizer& recognizer, QObject* parent = nullptr);
    ~Voice() override;

    // Dictation: start, then finish once; the callback gets the final text,
    // trimmed, 0.8 s after the finish at the latest.
    bool listening() const;
    QString heard() const;
    void startListening();
    void finishListening(std::function<void(const QString& text)> callback);
    SpeechRecognizer& recognizer() const { return m_recognizer; }
    VoiceDictation& dictation() const { return *m_dictation; }

    // The text spoken in an audio file, trimmed; empty when recognition is not
    // allowed or available, when the recogniser fails, or when it has no answer
    // within a minute plus the file's length.
    static QCoro::Task<QString> transcribe(QString file);

    // Drops what cannot be said (code blocks, table rules, link targets, web
    // addresses, Markdown marks) line by line; every kept line goes through spoken().
    static QString plain(const QString& text);
    // One line with figures, units and abbreviations written out in words.
    static QString spoken(const QString& line);

Q_SIGNALS:
    void listeningChanged(bool listening);
    void heardChanged(const QString& heard);

private:
    SpeechRecognizer& m_recognizer;
    VoiceDictation* m_dictation;
};
