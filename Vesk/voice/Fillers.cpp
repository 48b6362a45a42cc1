/*
 * Picks a short waiting phrase for a tool, in one of eight languages. keyFor turns the tool's name
 * into a topic, tables gives the phrases of the language, and filler joins the two. The first
 * calls get a phrase about the topic, later ones a general phrase that moves on with nth. Nothing
 * is remembered between calls, so the caller has to do the counting.
 */
#include "voice/Fillers.h"

#include <QHash>
#include <QStringList>

namespace {

using Table = QHash<QString, QString>;

// All nine parameters have the same type, so only their order ties a phrase to its key; two
// swapped phrases would still compile. The last one, again, holds several phrases parted by "|",
// in the order they are to be used.
Table table(const char* search, const char* page, const char* weather, const char* news, const char* calendar,
            const char* mail, const char* map, const char* wait, const char* again)
{
    return {{QStringLiteral("search"), QString::fromUtf8(search)},     {QStringLiteral("page"), QString::fromUtf8(page)},
            {QStringLiteral("weather"), QString::fromUtf8(weather)},   {QStringLiteral("news"), QString::fromUtf8(news)},
            {QStringLiteral("calendar"), QString::fromUtf8(calendar)}, {QStringLiteral("mail"), QString::fromUtf8(mail)},
            {QStringLiteral("map"), QString::fromUtf8(map)},           {QStringLiteral("wait"), QString::fromUtf8(wait)},
            {QStringLiteral("again"), QString::fromUtf8(again)}};
}

const QHash<QString, Table>& tables()
{
    // Built on the first call and only read afterwards. The "en" entry must stay, because filler
    // falls back to it, and each language needs all nine phrases, as there is no fallback to
    // English for a single one.
    static const QHash<QString, Table> all{
        {QStringLiteral("en"),
         table("Let me look that up.", "One second, reading that page.", "Checking the weather.", "Checking the news.",
               "Checking your calendar.", "Checking your mail.", "Checking the map.", "One moment.",
               "Still on it.|One more look.|Almost there.")},
        {QStringLiteral("es"),
         table("Déjame buscarlo.", "Un segundo, leo esa página.", "Miro el tiempo.", "Miro las noticias.",
               "Miro tu calendario.", "Miro tu correo.", "Miro el mapa.", "Un momento.",
               "Sigo en ello.|Una mirada más.|Casi listo.")},
        {QStringLiteral("fr"),
         table("Je regarde.", "Une seconde, je lis cette page.", "Je regarde la météo.", "Je regarde les nouvelles.",
               "Je regarde votre agenda.", "Je regarde vos mails.", "Je regarde la carte.", "Un instant.",
               "J'y suis encore.|Encore un coup d'œil.|Presque fini.")},
        {QStringLiteral("de"),
         table("Ich schaue nach.", "Einen Moment, ich lese die Seite.", "Ich schaue aufs Wetter.",
               "Ich schaue in die Nachrichten.", "Ich schaue in deinen Kalender.", "Ich schaue in deine Mails.",
               "Ich schaue auf die Karte.", "Einen Moment.", "Bin noch dran.|Noch ein Blick.|Fast fertig.")},
        {QStringLiteral("pt"),
         table("Deixa eu ver.", "Um segundo, lendo essa página.", "Vendo o tempo.", "Vendo as notícias.",
               "Vendo sua agenda.", "Vendo seu e-mail.", "Vendo o mapa.", "Um momento.",
               "Ainda vendo.|Mais uma olhada.|Quase lá.")},
        {QStringLiteral("zh"),
         table("我查一下。", "稍等，我看看这个页面。", "我看看天气。", "我看看新闻。", "我看看你的日历。", "我看看你的邮件。",
               "我看看地图。", "稍等一下。", "还在查。|再看一下。|快好了。")},
        {QStringLiteral("ja"),
         table("調べてみますね。", "少々お待ちください、ページを読んでいます。", "天気を確認します。", "ニュースを確認します。",
               "カレンダーを確認します。", "メールを確認します。", "地図を確認します。", "少々お待ちください。",
               "まだ調べています。|もう少しです。|もうすぐです。")},
        {QStringLiteral("ko"),
         table("찾아볼게요.", "잠시만요, 페이지를 읽고 있어요.", "날씨를 확인할게요.", "뉴스를 확인할게요.",
               "캘린더를 확인할게요.", "메일을 확인할게요.", "지도를 확인할게요.", "잠시만요.",
               "아직 찾고 있어요.|한 번 더 볼게요.|거의 다 됐어요.")},
    };
    return all;
}

QString keyFor(const QString& tool)
{
    // Drops any prefix up to the last double underscore: "a__b__mail_read" becomes "mail_read",
    // which gives "mail". A name without one is used whole, so "WebSearch" gives "search" once
    // lowered.
    const qsizetype cut = tool.lastIndexOf(QStringLiteral("__"));
    // The keys below are in lower case, so an entry with a capital letter would never be found.
    const QString name = (cut < 0 ? tool : tool.mid(cut + 2)).toLower();
    static const QHash<QString, QString> keys{
        {QStringLiteral("websearch"), QStringLiteral("search")},      {QStringLiteral("webfetch"), QStringLiteral("page")},
        {QStringLiteral("weather"), QStringLiteral("weather")},       {QStringLiteral("reddit"), QStringLiteral("news")},
        {QStringLiteral("hacker_news"), QStringLiteral("news")},      {QStringLiteral("calendar_events"), QStringLiteral("calendar")},
        {QStringLiteral("free_time"), QStringLiteral("calendar")},    {QStringLiteral("mail_recent"), QStringLiteral("mail")},
        {QStringLiteral("mail_read"), QStringLiteral("mail")},        {QStringLiteral("mail_search"), QStringLiteral("mail")},
        {QStringLiteral("nearby"), QStringLiteral("map")},            {QStringLiteral("travel_time"), QStringLiteral("map")},
    };
    // A tool that is not listed gets the neutral phrase, so a new tool works without an entry
    // here.
    return keys.value(name, QStringLiteral("wait"));
}

}  // namespace

QString Fillers::filler(const QString& tool, int nth, const QString& lang)
{
    // The code has to match exactly: "de" is found, while "de-AT" or "DE" ends up with English.
    const auto found = tables().constFind(lang);
    // On a const hash operator[] returns a copy, so this whole choice is a temporary; the const
    // reference keeps it alive to the end of the function. The copy is cheap, as QHash shares its
    // data.
    const Table& t = found == tables().constEnd() ? tables()[QStringLiteral("en")] : *found;
    // Any nth below 2, zero and negative numbers included, gets the tool's own phrase.
    if (nth < 2) return t.value(keyFor(tool), t.value(QStringLiteral("wait")));
    // Skipping empty parts keeps a stray "|" from producing a blank phrase.
    const QStringList again = t.value(QStringLiteral("again")).split(QLatin1Char('|'), Qt::SkipEmptyParts);
    // Without this an empty list would give index -1 below and so an empty text.
    if (again.isEmpty()) return t.value(QStringLiteral("wait"));
    // With three phrases, nth 2, 3 and 4 take entries 0, 1 and 2; from 5 on the last one repeats.
    // The type is spelled out because nth is an int and the size is not.
    return again.value(qMin<qsizetype>(nth - 2, again.size() - 1));
}
