#include "voice/Fillers.h"
#include "voice/SpokenText.h"
#include "support/QtPrinting.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

struct Flushed {
    QStringList pieces;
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
    const auto take = [&](const QString& piece, const QString& turn) {
        EXPECT_EQ(turn, "T1");
        out.pieces << piece;
    };
    for (const QString& chunk : chunks) {
        s.text += chunk;
        s.flush(false, take);
    }
    if (final) s.flush(true, take);
    out.rest = s.text;
    return out;
}

}  // namespace

TEST(SpokenText, SentenceEnds)
{
    const struct {
        const char* text;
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

TEST(SpokenText, FlushHandsOverCompletePiecesInOrder)
{
    const struct {
        QStringList chunks;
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

TEST(SpokenText, NothingWithoutATurnAndNothingWhileMuted)
{
    int handed = 0;
    const auto count = [&](const QString&, const QString&) { ++handed; };
    SpokenText idle;
    idle.text = QStringLiteral("Hello there. How");
    idle.flush(true, count);
    EXPECT_EQ(idle.text, "Hello there. How");  // kept for a turn that may still start

    SpokenText muted;
    muted.turn = QStringLiteral("T");
    muted.muted = true;
    muted.text = QStringLiteral("Hello there. How");
    muted.flush(true, count);
    EXPECT_EQ(muted.text, "");
    EXPECT_EQ(handed, 0);

    // An owner that cuts the turn off while hearing a piece gets no more of it.
    SpokenText cut;
    cut.turn = QStringLiteral("T");
    cut.text = QStringLiteral("One. Two. Three.");
    QStringList got;
    cut.flush(true, [&](const QString& piece, const QString&) {
        got << piece;
        cut.muted = true;
    });
    EXPECT_EQ(got, QStringList{"One."});
}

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
