#pragma once
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The USPS developer keys, handed to the engine's `usps-keys` subcommand, which
// keeps them in the desktop's keyring. The program never reads them back: it
// only learns whether a pair is stored.
class USPSKeysModel : public QObject {
    Q_OBJECT
public:
    // The host the keys come from, named in the pane's footer.
    static QString developerSite() { return QStringLiteral("developers.usps.com"); }
    // A run that has not ended by then is given up; the pane stays as it was.
    static constexpr int engineLimitMs = 60 * 1000;

    explicit USPSKeysModel(QObject* parent = nullptr);

    bool saved() const { return m_saved; }
    QString clientID() const { return m_clientID; }
    QString secret() const { return m_secret; }
    QString note() const { return m_note; }
    void setClientID(const QString& text);
    void setSecret(const QString& text);

    // Both typed values hold more than spaces and tabs.
    bool canSave() const;

    void refresh();  // `usps-keys status`
    void save();     // `usps-keys set` with the pair on standard input, then a refresh
    void remove();   // `usps-keys remove`, then a refresh

    // Trims spaces and tabs at both ends; line breaks stay.
    static QString trimmed(const QString& text);
    // What a status answer says: its object's Boolean `saved`, else false.
    static bool savedIn(const QString& answer);

Q_SIGNALS:
    void changed();

private:
    // Starts <engine root>/bin/vesk with the environment unchanged and one pipe
    // for both streams; `done` gets their text on this thread once the engine
    // has ended. No engine root, a program that will not start or a run past
    // the limit: `done` is never called.
    void run(const QStringList& args, const std::optional<QByteArray>& input, std::function<void(const QString&)> done);
    void setNote(const QString& note);
    void setSaved(bool saved);

    bool m_saved = false;
    QString m_clientID;
    QString m_secret;
    QString m_note;
};
