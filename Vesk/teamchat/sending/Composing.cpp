/*
 * Builds a team chat message from draft, quote and attachment and hands it to TeamChatSend,
 * keeping no state of its own: these three live in TeamChatState. A dropped file goes from drop()
 * through attach() to readPicture() or readText(), and waits in the state until submit() picks it
 * up. submit() settles the final text, quote included, before it asks whether the chat is busy, so
 * the queueing and the sending path get the same message. The remaining functions turn plain
 * values into the strings the box shows.
 */
#include "teamchat/sending/Composing.h"

#include "base/Files.h"
#include "base/Log.h"
#include "base/Text.h"
#include "platform/Png.h"
#include "teamchat/sending/TeamChatSend.h"
#include "teamchat/TeamChatState.h"
#include "teamchat/thread/ThreadParts.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QStringDecoder>

namespace Composing {
namespace {

// Only the space divides pieces; empty pieces are kept.
QStringList pieces(const QString& text) { return text.split(QLatin1Char(' ')); }

}  // namespace

QList<Member> suggestions(const QString& text, const QList<Member>& members)
{
    if (members.isEmpty()) return {};
    // Splitting an empty text still gives one empty piece, so last() has something to return.
    const QString last = pieces(text).last();
    if (!last.startsWith(QLatin1Char('@'))) return {};
    const QString query = last.mid(1).toLower();
    QList<Member> out;
    for (const Member& m : members) {
        const QString name = m.name.toLower();
        // A bare "@" gives an empty query, which each non-empty name starts with. A name typed out
        // in full drops off the list, as there is nothing left to complete.
        if (name.startsWith(query) && name != query) out << m;
    }
    return out;
}

QString pick(const QString& text, const QString& name)
{
    QStringList parts = pieces(text);
    // With "Ann" picked, "hi @an" becomes "hi @Ann ". The closing space starts a new empty piece,
    // so suggestions() finds no "@" there and returns nothing.
    parts.removeLast();
    parts << QLatin1Char('@') + name;
    return parts.join(QLatin1Char(' ')) + QLatin1Char(' ');
}

bool canSend(const QString& text, const std::optional<TeamChatAttachment>& attachment)
{
    return !text.trimmed().isEmpty() || attachment.has_value();
}

SubmitResult submit(const ChatID& chat, AgentStore& store, TeamChatState& state)
{
    QString text = state.draft(chat).trimmed();
    const std::optional<TeamChatAttachment> attachment = state.attachment();
    // An attachment sent without words gets a sentence of its own, since the check below turns
    // away empty text.
    if (text.isEmpty() && attachment)
        text = attachment->png ? QStringLiteral("What's in this picture?")
                               : QStringLiteral("Have a look at ") + attachment->name + QLatin1Char('.');
    // Checked before the quote is added, so a quote with nothing typed and nothing attached is not
    // a message.
    if (text.isEmpty()) return {};
    const auto quote = state.quote().constFind(chat);
    const bool quoting = quote != state.quote().cend();
    if (quoting) text = ThreadParts::quoted(*quote, text);
    // The quote is already part of the text here, so clearing it after enqueue() loses nothing.
    if (TeamChatSend::busy(chat, store, state)) {
        TeamChatSend::enqueue(text, chat, attachment, state, true);
        if (quoting) state.setQuote(chat, std::nullopt);
        return {Submitted::queued, {}};
    }
    const TeamChatSend::SendResult result = TeamChatSend::send(text, chat, attachment, store, state, true);
    using Outcome = TeamChatSend::SendResult::Outcome;
    if (result.outcome == Outcome::refused) return {Submitted::refused, result.notice};
    // Only now, so a refused message keeps what it answers.
    if (quoting) state.setQuote(chat, std::nullopt);
    return {result.outcome == Outcome::queued ? Submitted::queued : Submitted::sent, {}};
}

const QStringList& pictureExtensions()
{
    static const QStringList list{"png", "jpg", "jpeg", "heic", "gif", "tiff", "webp", "bmp"};
    return list;
}

const QStringList& refusedExtensions()
{
    static const QStringList list{"mp4", "mov", "m4v", "mp3", "m4a", "wav"};
    return list;
}

std::optional<TeamChatAttachment> readPicture(const QString& path)
{
    const auto bytes = Files::contents(path);
    if (!bytes) return std::nullopt;
    QBuffer source;
    source.setData(*bytes);
    source.open(QIODevice::ReadOnly);
    QImageReader reader(&source);
    // Applies the orientation stored in the file to the pixels, so the re-encoded PNG does not
    // depend on that metadata.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull()) return std::nullopt;
    const QByteArray png = Png::encode(image);
    if (png.isEmpty()) return std::nullopt;
    return TeamChatAttachment{QFileInfo(path).fileName(), png, std::nullopt};
}

std::optional<TeamChatAttachment> readText(const QString& path)
{
    // The part read is cut short only when fileSize exceeds textLimit; a file of exactly 200,000
    // bytes skips the trimming below.
    const auto read = Files::part(path, 0, textLimit);
    if (!read.hasValue()) return std::nullopt;
    QByteArray bytes = read.value().bytes;
    if (read.value().fileSize > textLimit) {
        // Step back over the continuation bytes of a character cut in two.
        qsizetype cut = bytes.size();
        qsizetype back = 0;
        while (back < 3 && cut - back - 1 >= 0 && (uchar(bytes[cut - back - 1]) & 0xC0) == 0x80) ++back;
        if (cut - back - 1 >= 0) {
            const uchar lead = uchar(bytes[cut - back - 1]);
            // The lead byte tells how many bytes its character needs: 0xF0 and up four, 0xE0
            // three, 0xC0 two, anything lower one.
            const int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
            // If the cut leaves E2 82 of the three bytes E2 82 AC, back is 1 and 3 > 2, so both
            // bytes go. With all three present, back is 2, 3 > 3 fails and the character stays.
            if (length > back + 1) bytes.truncate(cut - back - 1);
        }
    }
    // Stateless makes an incomplete sequence at the end an error instead of holding it back for a
    // next call. The conversion runs when the result is assigned to the QString, so hasError() has
    // to be asked after that.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError()) return std::nullopt;
    return TeamChatAttachment{QFileInfo(path).fileName(), std::nullopt, text};
}

bool attach(const QString& path, TeamChatState& state)
{
    // The choice goes by the last suffix in lower case, so "Photo.JPG" is read as a picture. An
    // unknown or absent suffix falls to readText(), where the UTF-8 check decides.
    const QString extension = QFileInfo(path).suffix().toLower();
    std::optional<TeamChatAttachment> attachment;
    if (pictureExtensions().contains(extension)) attachment = readPicture(path);
    else if (refusedExtensions().contains(extension)) return false;
    else attachment = readText(path);
    // Leaves before setAttachment(), so a file that fails does not replace the attachment already
    // in the slot.
    if (!attachment) return false;
    state.setAttachment(attachment);
    return true;
}

bool drop(const QList<QUrl>& urls, TeamChatState& state)
{
    for (const QUrl& url : urls) {
        if (!url.isLocalFile()) continue;
        if (!attach(url.toLocalFile(), state))
            Log::line(QStringLiteral("drop: can't attach ") + QFileInfo(url.toLocalFile()).fileName());
        // Reached after a failed attach() too: the first local file ends the search, and later
        // ones are not tried in its place.
        return true;
    }
    return false;
}

QString panelMessage(bool images, const QString& placeholder)
{
    if (!images) return QStringLiteral("A text file the agent will read");
    // A placeholder "Message Ann…" leaves "Ann", giving "A picture for Ann".
    QString name = placeholder;
    name.remove(QStringLiteral("Message "));
    name.remove(QStringLiteral("…"));
    return QStringLiteral("A picture for ") + name;
}

QString chipCaption(const TeamChatAttachment& attachment)
{
    if (attachment.png) return QStringLiteral("Picture");
    return QString::number(attachment.text ? Text::graphemeCount(*attachment.text) : 0) + QStringLiteral(" characters");
}

QString quoteTitle(const TeamQuote& quote)
{
    return (quote.forwarded ? QStringLiteral("Forward from ") : QStringLiteral("Reply to ")) + quote.from;
}

QString quoteLine(const TeamQuote& quote)
{
    QString line = quote.text;
    // The pair goes first; otherwise a Windows line end would turn into two spaces.
    line.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return line;
}

QString quoteSymbol(const TeamQuote& quote)
{
    return quote.forwarded ? QStringLiteral("arrowshape.turn.up.right.fill") : QStringLiteral("arrowshape.turn.up.left.fill");
}

}  // namespace Composing
