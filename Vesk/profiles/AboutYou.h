#pragma once
#include <QObject>
#include <QString>

// The user's note that every agent reads: `about-me.md` in the data folder, as
// plain UTF-8 text. Read once when made; written whole on every change of the
// text, exactly as typed (an empty text leaves an empty file). A file that is
// there but cannot be read shows as empty and is never written over, and no
// data folder is made for it. Write failures are silent. Main thread only.
class AboutYou : public QObject {
    Q_OBJECT
public:
    static QString url();  // <data folder>/about-me.md

    explicit AboutYou(QObject* parent = nullptr);

    const QString& text() const { return m_text; }
    // Takes the text and, when it differs, saves it.
    void setText(const QString& text);
    // Writes the text as it stands.
    void save();
    // The file was there but could not be read: it is left alone.
    bool keptAsItIs() const { return m_unreadable; }

Q_SIGNALS:
    void textChanged();

private:
    QString m_text;
    bool m_unreadable = false;
    bool m_told = false;
};
