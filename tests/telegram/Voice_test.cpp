// Voice and video notes heard through the sound script and the recogniser, and a
// spoken turn answered with a voice note of our own.
#include "ChatPeer.h"

#include "agents/Vesk.h"
#include "base/Files.h"
#include "base/Proc.h"
#include "platform/AudioExport.h"
#include "support/FakeSpeechRecognizer.h"
#include "support/FakeSpeechSynth.h"
#include "support/LogLines.h"
#include "support/QtPrinting.h"
#include "support/SpeechRoot.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Follows voice and video notes from the fetched file to the reply. The fake Bot API serves the
// file, the sound script or an export makes a copy where one is needed, and the fake recogniser
// returns the words the test chooses; a spoken turn is then answered with text and a voice note.
// Files must be served before the message is sent, because the bridge fetches them on its arrival.
// Voices holds the speech fakes together, and hear() has to be called for the turn to go on. The
// last test calls the audio export directly.
struct Voices {
    SpeechRoot speech;
    FakeSpeechRecognizer recognizer;
    FakeSpeechSynth synth;

    // Waits for the n-th file the recogniser is given, then answers it.
    std::shared_ptr<FakeSpeechRecognizer::Task> hear(int n, const QString& text)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return recognizer.tasks.size() >= n; }, 30000));
        // EXPECT_TRUE records a timeout but does not stop, so this guards the at() below. The
        // caller gets null and ends the test with its own ASSERT.
        if (recognizer.tasks.size() < n) return nullptr;
        // n counts from 1, so hear(2, ...) answers the task at index 1.
        const auto task = recognizer.tasks.at(n - 1);
        FakeSpeechRecognizer::report(task, text, true);
        return task;
    }
};

QStringList leftovers()
{
    // Looks in the system's temporary folder for the prefix the bridge gives its files, so it sees
    // whatever a turn failed to delete.
    return QDir::temp().entryList({"vesk-tg-*"}, QDir::Files);
}

// Fetching takes two requests: getFile turns the id into a remote path, and the bytes then come
// from that path under /file/.
void serveFile(Chat& chat, const QByteArray& id, const QString& remote, const QByteArray& body)
{
    chat.bot.peer.answer("/bot1:a/getFile", BotPeer::ok(QJsonObject{{"file_id", QString(id)}, {"file_path", remote}}));
    chat.bot.peer.answer("/file/bot1:a/" + remote.toUtf8(), LoopbackHttp::Reply{200, body});
}

}  // namespace

TEST(TelegramVoice, AVoiceNoteIsConvertedHeardAndAnsweredWithAVoiceNote)
{
    Chat chat;
    Voices voices;
    serveFile(chat, "V1", "voice/file_7.oga", "OggS voice bytes");
    // The markup is there to be treated in two ways: the text message keeps the link's address in
    // brackets, while the spoken text must leave it out.
    chat.root.script("live", QJsonObject{{"result", "Half past **two**, see [this](https://example.org)."}});
    chat.send({{"voice", QJsonObject{{"file_id", "V1"}, {"duration", 2}}}});

    // The script makes a WAV twin of the fetched file, which the recogniser hears.
    const auto task = voices.hear(1, "what time is it");
    ASSERT_TRUE(task);
    // The first start of the script is the conversion of the fetched note; the last one, checked
    // further down, makes the reply's voice note.
    const QJsonObject start = voices.speech.starts().first();
    const QStringList args = start.value("args").toVariant().toStringList();
    // Stops here on a wrong count, as the lines below index up to args[6].
    ASSERT_EQ(args.size(), 7);
    EXPECT_EQ(args.mid(0, 5), (QStringList{"run", "--quiet", "--script", Vesk::root().value() + "/voice/audio.py", "to-wav"}));
    EXPECT_TRUE(args[5].endsWith(".oga") && QFileInfo(args[5]).fileName().startsWith("vesk-tg-")) << args[5].toStdString();
    // chopped(3) removes "oga" but keeps the dot, so a name ending in ".oga" becomes the same name
    // ending in ".wav", in the same folder.
    EXPECT_EQ(args[6], args[5].chopped(3) + "wav");
    EXPECT_EQ(task->file, args[6]);
    EXPECT_EQ(start.value("PATH").toString(), Vesk::path());

    // The text reply, then the voice note of the reply as written.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !chat.bot.peer.requestsTo("/sendVoice").isEmpty(); }, 30000));
    EXPECT_EQ(chat.sent(), QStringList{"Half past two, see this (https://example.org)."});
    const QJsonObject turn = chat.turns().first();
    EXPECT_EQ(turn.value("text").toString(), "what time is it");
    EXPECT_EQ(turn.value("recognizer").toString(), "Telegram · Apple");
    EXPECT_EQ(turn.value("note").toString(), Telegram::Turns::turnNote(true));
    EXPECT_EQ(chat.actions(), (QStringList{"typing", "record_voice"}));

    const auto upload = chat.bot.peer.requestsTo("/sendVoice").first();
    const QByteArray type = upload.headers.value("content-type");
    ASSERT_TRUE(type.startsWith("multipart/form-data; boundary=vesk-")) << type.toStdString();
    const QByteArray boundary = type.mid(type.indexOf('=') + 1);
    // 5 is the length of "vesk-", followed by 36 characters that the test does not fix; the
    // boundary is therefore read from the header and reused in the expected body.
    EXPECT_EQ(boundary.size(), 5 + 36);
    QByteArray ogg = "OggS";
    // The expected sound is "OggS" followed by each rendered piece: a 12-byte header (4 for RIFF,
    // 4 zero bytes, 4 for WAVE) and the piece's text. The length must be given, because a plain C
    // string would end at the first zero byte.
    for (const auto& render : voices.synth.renders) ogg += QByteArray("RIFF\0\0\0\0WAVE", 12) + render.text.toUtf8();
    ASSERT_FALSE(voices.synth.renders.isEmpty());
    EXPECT_FALSE(voices.synth.renders.first().text.contains("example.org"));
    // The whole multipart body is spelled out, since each part needs its CRLF line ends, a blank
    // line before the content and, after the last part, the boundary closed with two dashes.
    const QByteArray expected = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"chat_id\"\r\n\r\n111\r\n--" +
                                boundary + "\r\nContent-Disposition: form-data; name=\"voice\"; filename=\"vesk.ogg\"\r\n"
                                           "Content-Type: audio/ogg\r\n\r\n" +
                                ogg + "\r\n--" + boundary + "--\r\n";
    EXPECT_EQ(upload.body, expected);
    // Index 4 is the verb, after "run", "--quiet", "--script" and the script's path.
    const QStringList verbs{voices.speech.starts().last().value("args").toArray().at(4).toString()};
    EXPECT_EQ(verbs, QStringList{"voice-note"});

    // Every temporary file is gone: the fetched note, its WAV, the rendered sound, the OGG.
    EXPECT_TRUE(QTest::qWaitFor([] { return leftovers().isEmpty(); }, 5000)) << leftovers().join(", ").toStdString();
}

TEST(TelegramVoice, AFailedVoiceNoteLeavesTheTextAndTheNextTurnStarts)
{
    Chat chat;
    Voices voices;
    // Makes only the voice-note step fail; the conversion for the recogniser still works, so the
    // turn itself goes through.
    voices.speech.script(QJsonObject{{"audio", QJsonObject{{"voice-note", 1}}}});
    serveFile(chat, "V2", "voice/file_8.ogg", "OggS");
    chat.send({{"voice", QJsonObject{{"file_id", "V2"}}}});
    ASSERT_TRUE(voices.hear(1, "first"));
    // Handled one after the other, as the poll loop hands them over.
    ASSERT_TRUE(QTest::qWaitFor([&] { return chat.bot.bridge().turns().current().has_value(); }, 30000));
    chat.say("second");
    ASSERT_TRUE(chat.sentAtLeast(2));
    EXPECT_EQ(chat.sent(), (QStringList{"Stand-in answer to: first", "Stand-in answer to: second"}));
    EXPECT_TRUE(chat.bot.peer.requestsTo("/sendVoice").isEmpty());
    // A single line, as the second turn was typed and gets no voice note that could fail.
    EXPECT_EQ(TestHome::logLines("telegram: voice"), QStringList{"telegram: voice note failed"});
    EXPECT_TRUE(QTest::qWaitFor([] { return leftovers().isEmpty(); }, 5000)) << leftovers().join(", ").toStdString();
}

TEST(TelegramVoice, AVideoNoteIsHeardDirectlyElseThroughAnM4aCopyOfItsSound)
{
    Chat chat;
    Voices voices;
    // A real video file with a sound track.
    const QString video = TestHome::path() + "/note.mp4";
    // One second of a 440 Hz tone over a plain blue 64 by 64 picture. It has to be real media,
    // because the sound is really extracted later; the test needs ffmpeg on the path.
    const ProcResult made = QCoro::waitFor(Proc::run("ffmpeg", {"-v", "error", "-f", "lavfi", "-i", "sine=frequency=440:duration=1",
                                                                 "-f", "lavfi", "-i", "color=c=blue:s=64x64:d=1", "-shortest",
                                                                 "-c:a", "aac", "-c:v", "mpeg4", video}));
    ASSERT_TRUE(made.ok()) << made.err.toStdString();
    serveFile(chat, "N1", "video_notes/file_3.MP4", *Files::read(video));
    chat.send({{"video_note", QJsonObject{{"file_id", "N1"}}}});

    // Reporting no words for the file itself is what sends the bridge on to the second attempt
    // with a copy of the sound.
    const auto direct = voices.hear(1, "");
    ASSERT_TRUE(direct);
    EXPECT_TRUE(direct->file.endsWith(".bin")) << direct->file.toStdString();  // an upper-case extension is not ours to keep
    const auto copy = voices.hear(2, "hello from the video");
    ASSERT_TRUE(copy);
    // The copy sits beside the fetched file: ".bin" loses its last three letters and gains "m4a".
    EXPECT_EQ(copy->file, direct->file.chopped(3) + "m4a");
    ASSERT_TRUE(chat.sentAtLeast(1));
    EXPECT_EQ(chat.turns().first().value("text").toString(), "hello from the video");
    EXPECT_TRUE(QTest::qWaitFor([] { return leftovers().isEmpty(); }, 5000)) << leftovers().join(", ").toStdString();
}

TEST(TelegramVoice, TheM4aCopyIsARealPrivateFileAndAnM4aIsExportedOntoItself)
{
    const QString in = TestHome::path() + "/sound.m4a";
    const ProcResult made = QCoro::waitFor(Proc::run("ffmpeg", {"-v", "error", "-f", "lavfi", "-i", "sine=duration=1", "-c:a", "aac", in}));
    ASSERT_TRUE(made.ok()) << made.err.toStdString();
    // Input and output have the same name here, so the export must leave a complete file under
    // that name rather than destroy what it reads.
    const AudioExport::Result same = QCoro::waitFor(AudioExport::shared().toM4a(in));
    ASSERT_TRUE(same.file) << same.error.toStdString();
    EXPECT_EQ(*same.file, in);
    // Guards against an export that reports success but leaves an empty or cut-off file.
    EXPECT_GT(QFileInfo(in).size(), 100);
    // The mask keeps only the read bits of group and others, and neither may be set.
    EXPECT_EQ(QFile(in).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    // The working file beside the target must be gone once the export is done.
    EXPECT_FALSE(QFileInfo::exists(in + ".part.m4a"));

    const QString text = TestHome::path() + "/not-media.txt";
    ASSERT_TRUE(Files::writeAtomic(text, "just words"));
    // Input that is no media gives no file but an error text, and nothing is left under the name
    // the copy would have had.
    const AudioExport::Result none = QCoro::waitFor(AudioExport::shared().toM4a(text));
    EXPECT_FALSE(none.file);
    EXPECT_FALSE(none.error.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(TestHome::path() + "/not-media.m4a"));
}
