/*
 * Keeps the edits of a group's name, icon and colour in memory between load() and save(). The
 * setters and the button handlers change only the members, and avatar() previews the result from
 * them. save() writes the files first and only then refreshes the store, drops the cached chat
 * list and signals the state, so whoever reads again finds the new values.
 */
#include "profiles/GroupNameModel.h"

#include "agents/AgentStore.h"
#include "agents/Person.h"
#include "base/Files.h"
#include "base/Log.h"
#include "base/Text.h"
#include "teamchat/ChatFiles.h"
#include "teamchat/TeamChatCaches.h"
#include "teamchat/TeamChatState.h"

#include <QFile>
#include <QStringDecoder>

const QString GroupNameModel::nameFile = QStringLiteral("group-name");
const QString GroupNameModel::iconFile = QStringLiteral("group-icon");
const QString GroupNameModel::colorFile = QStringLiteral("group-color");

namespace {

bool isText(const QByteArray& bytes)
{
    // Stateless makes a sequence cut off at the end count as an error instead of being held back
    // for a next call. Empty bytes pass as text.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);  // decoded only when made a QString
    Q_UNUSED(text);
    return !decoder.hasError();
}

// Brings one file in line with one field. The unreadable case is settled first because it stops
// both a write and a removal; after that an empty value removes the file and any other value
// replaces it.
void writeOne(const QString& home, const QString& file, const QString& value)
{
    const QString path = home + QLatin1Char('/') + file;
    const QString trimmed = value.trimmed();
    // The sheet showed nothing for a file it could not read, so its empty field
    // is no choice of the user's: such a file is never replaced or removed by it.
    const Files::Read<QByteArray> before = Files::contents(path);
    if (before.isUnreadable()) {
        Log::line(QStringLiteral("group name sheet: ") + path + QStringLiteral(" left as it is: ") + before.reason());
        return;
    }
    if (trimmed.isEmpty()) {
        if (before.isMissing()) return;
        // Neither unreadable nor missing at this point, so there are bytes to look at. This test
        // guards removal only: a value that is not empty replaces such a file.
        if (!isText(*before)) {
            Log::line(QStringLiteral("group name sheet: ") + path + QStringLiteral(" left as it is: not UTF-8 text"));
            return;
        }
        QFile::remove(path);  // a failure leaves the old value, as a failed write does
        return;
    }
    // The group's words are the user's: private, like people and teams.
    Files::writeAtomic(path, (trimmed + QLatin1Char('\n')).toUtf8(), Files::Private);
}

}  // namespace

QList<GroupNameModel::Swatch> GroupNameModel::swatches(Palette::Tone tone)
{
    QList<Swatch> out;
    for (const Person::Swatch& s : Person::colors(tone)) out << Swatch{s.name, tooltip(s.name), s.color};
    return out;
}

QString GroupNameModel::tooltip(const QString& name)
{
    return name.left(1).toUpper() + name.mid(1);
}

QString GroupNameModel::placeholder(const DirectChat& chat)
{
    QStringList names;
    for (const TeamContact& m : chat.members) names << m.name;
    return names.join(QStringLiteral(", "));
}

GroupNameModel::GroupNameModel(QObject* parent) : QObject(parent) {}

void GroupNameModel::load(const DirectChat& chat)
{
    // Without a home folder the name and colour start empty. The icon is asked of the chat itself,
    // not read from its file here.
    const std::optional<QString> home = chat.home();
    setName(home ? ChatFiles::file(*home, nameFile).value_or(QString()) : QString());
    setIcon(chat.icon().value_or(QString()));
    setColor(home ? ChatFiles::file(*home, colorFile).value_or(QString()) : QString());
    setPicking(false);
}

void GroupNameModel::setName(const QString& name) { assign(m_name, name); }
void GroupNameModel::setIcon(const QString& icon) { assign(m_icon, icon); }
void GroupNameModel::setColor(const QString& color) { assign(m_color, color); }
void GroupNameModel::setPicking(bool picking) { assign(m_picking, picking); }

void GroupNameModel::pickEmoji(const QString& text)
{
    setIcon(Text::firstCharacter(text));
    setPicking(false);
}

void GroupNameModel::pressColor(const QString& name)
{
    // Works as a toggle: pressing "x" while "x" is picked stores an empty name, and write() then
    // removes the colour file.
    setColor(m_color == name ? QString() : name);
}

QString GroupNameModel::emojiLabel() const
{
    return m_icon.isEmpty() ? QStringLiteral("Choose Emoji") : QStringLiteral("Change Emoji");
}

TeamAvatar GroupNameModel::avatar(const DirectChat& chat, Palette::Tone tone) const
{
    // Stays unset when no colour is picked or when the stored name matches none of the swatches,
    // so an unknown name in the file does no more than an empty one.
    std::optional<QColor> color;
    for (const Swatch& s : swatches(tone))
        if (s.name == m_color) {
            color = s.color;
            break;
        }
    if (!m_icon.isEmpty()) return TeamAvatar::emoji(m_icon, color);
    QList<TeamAvatar> faces;
    for (const TeamContact& m : chat.members) faces << m.avatar;
    return TeamAvatar::group(faces, color);
}

void GroupNameModel::write(const QString& home) const
{
    // The three files are handled independently: one that is left alone does not stop the others.
    writeOne(home, nameFile, m_name);
    writeOne(home, iconFile, m_icon);
    writeOne(home, colorFile, m_color);
}

void GroupNameModel::save(const DirectChat& chat, AgentStore& store, TeamChatState& state) const
{
    const std::optional<QString> home = chat.home();
    // No folder means nothing was written, so there is nothing to refresh or announce either.
    if (!home) return;
    write(*home);
    store.refresh();
    // The list's titles and avatars come from these files, which its cache key does not cover.
    TeamChatCaches::shared().list.reset();
    Q_EMIT state.groupFilesChanged();
}
