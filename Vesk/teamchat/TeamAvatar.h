#pragma once
#include <QColor>
#include <QList>
#include <QString>
#include <optional>

// How a contact, chat or agent is drawn: the assistant's own look, a symbol or
// an initial on a colour, an emoji, or the members' avatars together.
struct TeamAvatar {
    enum class Kind { mirel, symbol, initial, emoji, group };

    Kind kind = Kind::mirel;
    QString text;                 // symbol name, initial or emoji
    std::optional<QColor> color;  // always set for symbol and initial
    QList<TeamAvatar> members;    // group only

    static TeamAvatar mirel() { return {}; }
    static TeamAvatar symbol(const QString& name, const QColor& color) { return {Kind::symbol, name, color, {}}; }
    static TeamAvatar initial(const QString& letter, const QColor& color) { return {Kind::initial, letter, color, {}}; }
    static TeamAvatar emoji(const QString& emoji, const std::optional<QColor>& color = std::nullopt)
    {
        return {Kind::emoji, emoji, color, {}};
    }
    static TeamAvatar group(const QList<TeamAvatar>& members, const std::optional<QColor>& color = std::nullopt)
    {
        return {Kind::group, {}, color, members};
    }
    // The first character of a name, upper-cased, on a colour.
    static TeamAvatar initialOf(const QString& name, const QColor& color);

    bool operator==(const TeamAvatar& other) const = default;
};

size_t qHash(const TeamAvatar& avatar, size_t seed = 0);
