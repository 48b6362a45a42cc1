#pragma once
#include "app/Feature.h"

#include <QObject>

// The one gate for whether a feature may run and whether it is on.
class Features : public QObject {
    Q_OBJECT
    Q_PROPERTY(int version READ version NOTIFY versionChanged)
    Q_PROPERTY(bool vorlitPreview READ vorlitPreview WRITE setVorlitPreview NOTIFY versionChanged)
public:
    static Features& shared();
    explicit Features(QObject* parent = nullptr);

    int version() const { return m_version; }
    bool vorlitPreview() const { return m_vorlitPreview; }
    void setVorlitPreview(bool on);

    static bool allowed(Feature feature);
    // Whether the running edition has the feature at all, whatever the policy, the
    // user's switch or another edition running say: what the command line offers.
    static bool inEdition(Feature feature);
    static bool on(Feature feature);
    // What a settings switch writes: stores the user's switch and announces it.
    static void set(Feature feature, bool on);
    // Announces a change made by writing a feature's key directly.
    static void postChanged();

Q_SIGNALS:
    void versionChanged();
    // "vesk.features.changed"
    void changedNote();

private:
    void bump();
    int m_version = 0;
    bool m_vorlitPreview = false;
};
