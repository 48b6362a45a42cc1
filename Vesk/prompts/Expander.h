#pragma once
#include <QStringList>

// The typing expander: what it needs to know about the chat app it works with.
class Expander {
public:
    // The ids that count as the Claude desktop app, as AppRegistry reports apps.
    static const QStringList& claudeApps();
};
