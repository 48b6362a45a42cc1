#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// The document the engine's `commands` subcommand prints: Claude Code's
// commands, the actions keys are bound to and the keys typed at the start of a
// message. Decoded whole or not at all.
struct CodeCommand {
    QString name;   // as typed; the row's identity
    QString usage;
    QString kind;   // "built-in", or a text with "your" or "synced" for the user's own
    QString what;
    bool operator==(const CodeCommand&) const = default;
};

struct CodeAction {
    QString group;
    QString action;  // the row's identity
    QString keys;    // "(unbound)" when none
    QString what;
    bool custom = false;  // changed by the user's key bindings file
    bool operator==(const CodeAction&) const = default;
};

struct QuickKey {
    QString keys;  // the row's identity
    QString what;
    bool operator==(const QuickKey&) const = default;
};

struct CodeDoc {
    QString fetched;
    bool keybindings = false;
    QList<CodeCommand> commands;
    QList<CodeAction> actions;
    QList<QuickKey> quick;

    // Every key present with its type, in every entry; keys not known are ignored.
    static std::optional<CodeDoc> decode(const QByteArray& bytes);
    // The note shown under the Claude Code lists.
    QString note() const;
};
