/*
 * Checks how text arriving in small chunks is cut into pieces to be spoken, and which short filler
 * is said for a tool call. The first two tests give single strings to the search functions; the
 * later ones push chunks through append and flush, which hand each trimmed piece and its turn to a
 * callback and keep the unfinished tail. A mark at the very end is held back, since the next chunk
 * may continue it, until a flush with `final` set hands over what is left. An early phrase may be
 * cut only before the turn's first sentence.
 */
#include "voice/Fillers.h"
#include "voice/SpokenText.h"
#include "support/QtPrinting.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct Flushed {
    QStringList pieces;
    // Text still held after the last flush. It is not trimmed: "Hello there. How" leaves " How"
    // with its space.
    QString rest;
};

// Streams `chunks` into one turn, flushing after each as the session does, and
// with `final` once more at the end.
Flushed stream(const QStringList& chunks, bool firstPhrase, bool final)
{
    SpokenText s;
    s.turn = QStringLiteral("T1");
    s.firstPhrase = firstPhrase;
    Flushed out;
    // Checks the turn along with the piece, so a piece handed over under another turn's name fails
    // even when its text is right.
    const auto take = [&](const QString& piece, const QString& turn) {
        EXPECT_EQ(turn, "T1");
        out.pieces << piece;
    };
    for (const QString& chunk : chunks) {
        s.append(chunk);
        s.flush(false, take);
    }
    // Without this last flush a closing mark stays held: "Hello there." gives no piece and remains
    // as the rest.
    if (final) s.flush(true, take);
    out.rest = s.text();
    return out;
}

}  // namespace

// An end is the offset just past the mark: in "Hello there. How" the period is at 11 and the end
// is 12. A mark counts only with white space after it, which keeps "3.5" whole and puts the end of
// "Wait..." at 7, after its last dot. A line break is an end by itself and is counted in, so
// "First line" and its break give 11.
TEST(SpokenText, SentenceEnds)
{
    const struct {
        const char* text;
        // Counted in UTF-16 units of the QString, not in visible characters: the letter, its
        // accent and the period make 3. Empty means that no end is certain yet.
        std::optional<qsizetype> end;
    } cases[] = {
        {"Hello there. How", 12},
        {"Hello there.", std::nullopt},
        {"It costs 3.5 dollars", std::nullopt},
        {"Wait... what?", 7},
        {"First line\nSecond", 11},
        {"Dr. Smith", 3},
        {"Really?! Yes", 8},
        {"Done!\tNext", 5},
        {"No mark at all", std::nullopt},
        {"", std::nullopt},
        {"Ein Satz.\u00a0Zwei", 9},  // a no-break space is white space
        {"e\u0301. ok", 3},          // a letter with a combining accent is one character
    };
    for (const auto& c : cases) EXPECT_EQ(SpokenText::sentenceEnd(QString::fromUtf8(c.text)), c.end) << c.text;
}

// Two words must be complete before the word that carries the comma, semicolon or colon. "Okay so
// basically," has them and ends at 18; "Okay so, then" has only one and gives nothing. Leading
// spaces count in the offset but not as words: two spaces and the 14 characters of "One two
// three," make 16.
TEST(SpokenText, PhraseEnds)
{
    const struct {
        const char* text;
        std::optional<qsizetype> end;
    } cases[] = {
        {"Okay so basically, the answer is", 18},
        {"Sure, let me check that for you.", std::nullopt},
        {"Okay so, then", std::nullopt},  // one word completed before the comma's word
        {"Well then now; right", 14},
        {"Here are two:\nlists", 13},
        {"Okay so basically,", std::nullopt},  // the mark at the very end waits
        {"Okay so basically,x y", std::nullopt},
        {"One two three. four, five", std::nullopt},  // the sentence comes first
        {"  One two three, four", 16},
    };
    for (const auto& c : cases) EXPECT_EQ(SpokenText::phraseEnd(QString::fromUtf8(c.text)), c.end) << c.text;
}

// The search has to run over the joined text, not over each chunk: "It costs 3" and ".5 dollars.
// Ok" must give one sentence with the number intact. Pieces come out trimmed and blank ones are
// dropped, while the rest keeps its leading space.
TEST(SpokenText, FlushHandsOverCompletePiecesInOrder)
{
    const struct {
        QStringList chunks;
        // With this set, "Okay so basically, the answer" gives a piece before its sentence is
        // finished. "Sure, let me check that for you." still waits, because too few words stand
        // before its comma.
        bool firstPhrase;
        bool final;
        QStringList pieces;
        const char* rest;
    } cases[] = {
        {{"Hello there. How"}, false, false, {"Hello there."}, " How"},
        {{"Hello there."}, false, false, {}, "Hello there."},
        {{"Hello there."}, false, true, {"Hello there."}, ""},
        {{"It costs 3", ".5 dollars. Ok"}, false, false, {"It costs 3.5 dollars."}, " Ok"},
        {{"Wait... what? Yes"}, false, true, {"Wait...", "what?", "Yes"}, ""},
        {{"First line\nSecond"}, false, false, {"First line"}, "Second"},
        {{"Dr. Smith is in."}, false, true, {"Dr.", "Smith is in."}, ""},
        {{"Sure, let me check that for you."}, true, false, {}, "Sure, let me check that for you."},
        {{"Sure, let me check that for you.", " Then"}, true, false, {"Sure, let me check that for you."}, " Then"},
        {{"Okay so basically, the answer", " is yes."}, true, false, {"Okay so basically,"}, " the answer is yes."},
        {{"Okay so basically, the answer", " is yes."}, true, true, {"Okay so basically,", "the answer is yes."}, ""},
        // After a sentence of the turn, no early phrase any more.
        {{"Yes. Okay so basically, more"}, true, false, {"Yes."}, " Okay so basically, more"},
        {{"Let me check"}, false, true, {"Let me check"}, ""},
        {{"  \n \n", "   "}, false, true, {}, ""},
        {{}, false, true, {}, ""},
    };
    for (const auto& c : cases) {
        const Flushed out = stream(c.chunks, c.firstPhrase, c.final);
        EXPECT_EQ(out.pieces, c.pieces) << c.chunks.join('|').toStdString();
        EXPECT_EQ(out.rest, QString::fromUtf8(c.rest)) << c.chunks.join('|').toStdString();
    }
}

// The text in deltas of `size` characters (code points, as the engine's JSON
// carries them); 0: in one delta.
QStringList inDeltas(const QString& text, int size)
{
    if (size == 0) return {text};
    // Splitting by code point never halves a surrogate pair. A delta can still part a letter from
    // its accent or break up a joined emoji, and the small sizes do just that.
    const QList<uint> points = text.toUcs4();
    QStringList out;
    for (qsizetype at = 0; at < points.size(); at += size) {
        const QList<uint> some = points.mid(at, size);
        // Both types hold 32-bit units, so the cast changes only the type; fromUcs4 copies them
        // before `some` goes out of scope.
        out << QString::fromUcs4(reinterpret_cast<const char32_t*>(some.constData()), some.size());
    }
    return out;
}

TEST(SpokenText, OneDeltaAndManyDeltasCutTheSamePieces)
{
    // 20,004 characters with no mark before the last one. The line must come out as one piece,
    // even when deltas of one character bring more than 20,000 flushes.
    const QString longLine = QStringLiteral("word ").repeated(4000) + QStringLiteral("end.");
    const struct {
        QString text;
        bool firstPhrase;
        QStringList pieces;
        QStringList streamed;  // when small deltas cut otherwise: a line ends before a phrase can
    } cases[] = {
        {u"Hello there. How are you?\nFine, thanks! Bye"_s, false, {"Hello there.", "How are you?", "Fine, thanks!", "Bye"}, {}},
        {u"Hello there. How are you?\nFine, thanks! Bye"_s, true, {"Hello there.", "How are you?", "Fine, thanks!", "Bye"}, {}},
        {u"Okay so basically, the answer is yes. Next line\nthen more"_s, true,
         {"Okay so basically,", "the answer is yes.", "Next line", "then more"}, {}},
        {u"Okay so, then we go; fine"_s, true, {"Okay so, then we go;", "fine"}, {}},
        // An accent joins the character before it, a mark too: "Done.\u0301" ends nothing.
        {u"Caf\u00e9 ok. e\u0301. Done.\u0301 still"_s, false, {u"Caf\u00e9 ok."_s, u"e\u0301."_s, u"Done.\u0301 still"_s}, {}},
        {u"We \U0001F468\u200D\U0001F469\u200D\U0001F467 went. \U0001F1EB\U0001F1F7! Then \U0001F600\U0001F1EB\U0001F1F7 and "
         "\U0001F1E9\U0001F1EA\U0001F1EE\U0001F1F9. End"_s,
         false,
         {u"We \U0001F468\u200D\U0001F469\u200D\U0001F467 went."_s, u"\U0001F1EB\U0001F1F7!"_s,
          u"Then \U0001F600\U0001F1EB\U0001F1F7 and \U0001F1E9\U0001F1EA\U0001F1EE\U0001F1F9."_s, "End"},
         {}},
        {u"one\r\ntwo\r\nthree"_s, false, {"one", "two", "three"}, {}},
        {u"It costs 3.5 dollars... really? Yes"_s, false, {"It costs 3.5 dollars...", "really?", "Yes"}, {}},
        {u"\u4F60\u597D\u3002\u4E16\u754C\uFF0C\u518D\u89C1\n\u8C22\u8C22"_s, true,
         {u"\u4F60\u597D\u3002\u4E16\u754C\uFF0C\u518D\u89C1"_s, u"\u8C22\u8C22"_s}, {}},
        {u"\u0928\u092E\u0938\u094D\u0924\u0947! \u0906\u092A \u0915\u0948\u0938\u0947 \u0939\u0948\u0902?\n\u0920\u0940\u0915 \U0001F44D"_s, true,
         {u"\u0928\u092E\u0938\u094D\u0924\u0947!"_s, u"\u0906\u092A \u0915\u0948\u0938\u0947 \u0939\u0948\u0902?"_s, u"\u0920\u0940\u0915 \U0001F44D"_s}, {}},
        {u"\u0E2A\u0E27\u0E31\u0E2A\u0E14\u0E35 \u0E04\u0E23\u0E31\u0E1A \u0E44\u0E1B, \u0E44\u0E2B\u0E21? \u0E44\u0E14\u0E49"_s, true,
         {u"\u0E2A\u0E27\u0E31\u0E2A\u0E14\u0E35 \u0E04\u0E23\u0E31\u0E1A \u0E44\u0E1B,"_s, u"\u0E44\u0E2B\u0E21?"_s, u"\u0E44\u0E14\u0E49"_s}, {}},
        {u"\n\n  \nText.\n \n"_s, true, {"Text."}, {}},
        {longLine + u" Next"_s, true, {longLine, "Next"}, {}},
        {u"Here are\ntwo things: one"_s, true, {"Here are\ntwo things:", "one"}, {"Here are", "two things: one"}},
    };
    for (const auto& c : cases)
        for (const int size : {0, 1, 2, 3, 5, 8, 13, 100}) {
            const Flushed out = stream(inDeltas(c.text, size), c.firstPhrase, true);
            // The one text with `streamed` set has 24 characters, so sizes 0 and 100 deliver it
            // whole: the colon is already there and the phrase is cut across the line break. With
            // 13 or fewer the break is flushed before the colon arrives. That ends the chance of
            // an early phrase, so "two things: one" stays together.
            const QStringList& want = size > 0 && size < 100 && !c.streamed.isEmpty() ? c.streamed : c.pieces;
            EXPECT_EQ(out.pieces, want) << c.text.left(60).toStdString() << " in deltas of " << size;
            EXPECT_EQ(out.rest, "");
        }
}

TEST(SpokenText, NothingWithoutATurnAndNothingWhileMuted)
{
    int handed = 0;
    const auto count = [&](const QString&, const QString&) { ++handed; };
    SpokenText idle;
    idle.append(u"Hello there. How");
    idle.flush(true, count);
    EXPECT_EQ(idle.text(), "Hello there. How");  // kept for a turn that may still start

    SpokenText muted;
    muted.turn = QStringLiteral("T");
    muted.muted = true;
    muted.append(u"Hello there. How");
    muted.flush(true, count);
    // Unlike the idle case above, muted text is dropped, so no old words are left to be spoken
    // later.
    EXPECT_EQ(muted.text(), "");
    EXPECT_EQ(handed, 0);

    // An owner that cuts the turn off while hearing a piece gets no more of it.
    SpokenText cut;
    cut.turn = QStringLiteral("T");
    cut.append(u"One. Two. Three.");
    QStringList got;
    // The callback changes the object while flush is still running, so flush has to look at
    // `muted` again after each piece. If it looked only at the start, "Two." and "Three." would
    // follow.
    cut.flush(true, [&](const QString& piece, const QString&) {
        got << piece;
        cut.muted = true;
    });
    EXPECT_EQ(got, QStringList{"One."});
}

// A tool is looked up by what follows its last "__", so "mcp__x__WebFetch" counts as WebFetch, and
// REDDIT in capitals still finds its phrase. Calls 0 and 1 get the phrase for the tool, 2 and 3 a
// general one each, and from 4 on the last one repeats. The region of a language is ignored, and
// the unknown "xx" falls back to English.
TEST(Fillers, ByToolLanguageAndCallCount)
{
    const struct {
        const char* tool;
        int nth;
        const char* lang;
        const char* filler;
    } cases[] = {
        {"tools__WebSearch", 1, "de", "Ich schaue nach."},
        {"mcp__x__WebFetch", 1, "en", "One second, reading that page."},
        {"weather", 0, "fr", "Je regarde la météo."},
        {"REDDIT", 1, "es", "Miro las noticias."},
        {"a__hacker_news", 1, "pt", "Vendo as notícias."},
        {"calendar_events", 1, "zh", "我看看你的日历。"},
        {"free_time", 1, "ja", "カレンダーを確認します。"},
        {"mail_recent", 1, "ko", "메일을 확인할게요."},
        {"mail_read", 1, "en", "Checking your mail."},
        {"mail_search", 1, "de", "Ich schaue in deine Mails."},
        {"nearby", 1, "en", "Checking the map."},
        {"t__travel_time", 1, "fr", "Je regarde la carte."},
        {"Bash", 1, "en-GB", "One moment."},
        {"WebSearch", 1, "en-US", "Let me look that up."},
        {"websearch__", 1, "en", "One moment."},  // nothing after the last "__"
        {"WebSearch", 2, "en", "Still on it."},
        {"Bash", 3, "en", "One more look."},
        {"Bash", 4, "en", "Almost there."},
        {"Bash", 5, "en", "Almost there."},
        {"WebSearch", 2, "ja", "まだ調べています。"},
        {"WebSearch", 9, "fr", "Presque fini."},
        {"WebSearch", 3, "xx", "One more look."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Fillers::filler(QString::fromUtf8(c.tool), c.nth, QString::fromUtf8(c.lang)), QString::fromUtf8(c.filler))
            << c.tool << " " << c.nth << " " << c.lang;
}
