#pragma once
#include "base/Http.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <optional>
#include <qcoro/qcorotask.h>

// Downloads the Kokoro model and its voices into the Kokoro folder, checks each
// file's size and SHA-256, then warms the speech script up once. Files already
// present and correct are kept, so a stopped installation resumes. Main thread
// only; fingerprints are computed on a worker thread.
class KokoroInstaller : public QObject {
    Q_OBJECT
public:
    struct File {
        QString remote;  // under the pinned revision on the host
        QString local;   // under Kokoro::home()
        qint64 size = 0;
        QString sha;     // lower-case hex SHA-256
    };

    static KokoroInstaller& shared();
    explicit KokoroInstaller(QObject* parent = nullptr);
    ~KokoroInstaller() override;

    // The file table: the model and ten voices, or the JSON array of objects
    // {"remote", "local", "size", "sha"} in the file named by VESK_KOKORO_FILES.
    static QList<File> files();
    static qint64 total();
    // The file host: VESK_KOKORO_HOST when set, else the public model host.
    static QString host();
    static QUrl address(const File& file);
    // The file's fingerprint, or nothing when it cannot be read.
    static std::optional<QString> sha256(const QString& path);
    static bool ok(const File& file);

    void start();  // nothing while running
    bool running() const { return m_running; }
    bool preparing() const { return m_preparing; }
    qint64 done() const { return m_done; }
    qint64 current() const { return m_current; }
    std::optional<QString> failed() const { return m_failed; }
    double fraction() const;

Q_SIGNALS:
    void changed();

private:
    void next();
    QCoro::Task<> download(File file);
    void downloaded(const File& file, const QString& part);
    void prepare();
    void finish(const std::optional<QString>& problem);

    QList<File> m_files;
    qsizetype m_index = 0;
    bool m_running = false;
    bool m_preparing = false;
    qint64 m_done = 0;
    qint64 m_current = 0;
    std::optional<QString> m_failed;
    Http::Flows m_flows;
};
