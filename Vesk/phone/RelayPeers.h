#pragma once
#include <QMap>
#include <QString>
#include <optional>

// The phones allowed through the relay, by relay id, in "broker-peers.json"
// (0600 in a 0700 folder): {"<relay id>": {"key": …, "device_id": …}}.
struct RelayPeer {
    QString key;                      // the phone's X25519 public key, base64url
    std::optional<QString> deviceId;  // its entry among the paired phones
    bool operator==(const RelayPeer&) const = default;
};
using RelayPeerMap = QMap<QString, RelayPeer>;

class RelayPeers {
public:
    explicit RelayPeers(QString path) : m_path(std::move(path)) {}

    // Reads the file: missing or unreadable gives none; one that is no JSON
    // object is kept aside as "<name>.bad" before the next save; an entry that
    // is not {"key": text, "device_id": text or absent} is skipped alone.
    RelayPeerMap load();
    // Writes the whole map; false when it could not.
    bool save(const RelayPeerMap& peers);
    QString path() const { return m_path; }

private:
    QString m_path;
    bool m_keepBad = false;
};
