/*
 * Sends pictures and words together into a simulated Claude window and checks what lands, what is
 * logged and what is left behind. The sender presses Edit > Paste on the doubles; react() plays
 * the app, reading the clipboard and adding image nodes or box text, which the sender can then
 * find in the accessibility tree. Tests alternate react() with 10 ms clock steps, so a press is
 * answered before time moves on. Flags switch off the app's response to files or words to bring
 * out the fallback and the failure wording.
 */
#include "PasterFixture.h"

#include "paste/PasterSend.h"
#include "platform/Defaults.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

using namespace PasterFixture;

namespace {

// Bytes that differ with n, so each picture is distinct; they form no decodable image.
QByteArray picture(int n)
{
    return "\x89PNG picture " + QByteArray::number(n);
}

}  // namespace

class PasterSendTest : public Test {
public:
    QTemporaryDir temp;
    QString folder;
    std::unique_ptr<ClaudeTree> claude;
    bool takesFiles = true;
    bool showsWords = true;
    // How many entries of access.pressed have been answered already, so that no press is taken
    // twice.
    int handled = 0;
    int picturesShown = 0;
    std::optional<QString> result;

    void SetUp() override
    {
        Test::SetUp();
        folder = temp.filePath("tavlin-send-TEST");
        PasterSend::setSendFolderForTesting(folder);
        // The box starts with a draft, so the words must be added to it and not replace it.
        claude = std::make_unique<ClaudeTree>(access, true, QString("draft"));
        apps.front(kClaude);
    }
    void TearDown() override
    {
        PasterSend::setSendFolderForTesting({});
        Test::TearDown();
    }

    // Claude takes each pressed paste a moment later, as the clipboard holds it.
    void react()
    {
        // The clipboard is read now, not when the press was made, so presses still open in one
        // call all see the same content. Calling this before every small clock step keeps the two
        // in line.
        while (handled < access.pressed.size()) {
            ++handled;
            const Clipboard::Content content = clipboard.save();
            for (const Clipboard::Format& f : content) {
                if (f.type == "text/uri-list" && takesFiles) {
                    // One picture for each non-blank line of the list; trimming also discards a
                    // carriage return left by the split.
                    for (const QByteArray& line : f.bytes.split('\n'))
                        if (!line.trimmed().isEmpty()) addPicture();
                } else if (f.type == "image/png") {
                    addPicture();
                }
            }
            const QString text = Clipboard::textOf(content);
            if (!text.isEmpty() && showsWords)
                claude->type(access.node(claude->box).text.value_or(QString()) + text);
        }
    }
    void addPicture()
    {
        // The image is hung under the window, outside the message box, so it leaves the box's text
        // unchanged.
        access.add(claude->window, {.role = Accessibility::roleImage, .name = "Picture"});
        ++picturesShown;
    }
    void send(const QList<QByteArray>& pictures, const QString& text, qint64 ms = 8000)
    {
        PasterSend::pastePicturesAndText(pictures, text, [this](const QString& r) { result = r; });
        for (qint64 t = 0; t < ms; t += 10) {
            react();
            run(10);
        }
    }
    QStringList sendLines() const
    {
        return TestHome::logLines("send:");
    }
};

TEST_F(PasterSendTest, OnePictureLandsThenTheWords)
{
    send({picture(1)}, "Look 🖼 1");
    EXPECT_EQ(picturesShown, 1);
    EXPECT_EQ(access.node(claude->box).text, QString("draftLook 🖼 1"));
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->endsWith("ms")) << result->toStdString();
    EXPECT_FALSE(result->contains("not seen"));
    // The count is of characters, not UTF-16 units: "Look", two spaces, the emoji and "1" make 8,
    // though the QString holds 9 units because the emoji takes two.
    EXPECT_EQ(sendLines(), QStringList{"send: 1 pictures + 8 characters in " + *result});
    EXPECT_EQ(clipboard.text(), "the user's words");
    // The pictures as files of their own, kept a minute.
    EXPECT_EQ(QFileInfo(folder).permissions() & 0x7077, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"picture-1.png"});
    // The mask 0x7077 keeps the owner, group and other bits and leaves out Qt's separate bits for
    // the current user, so equality also proves that group and others have no access.
    EXPECT_EQ(QFileInfo(folder + "/picture-1.png").permissions() & 0x7077, QFile::ReadOwner | QFile::WriteOwner);
    // The send above already ran for 8 s, so a further 60 s passes the end of the minute whenever
    // in that time it began.
    run(60000);
    EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST_F(PasterSendTest, FilesThatShowNothingArePastedOneByOne)
{
    takesFiles = false;
    send({picture(1), picture(2), picture(3)}, "words");
    EXPECT_EQ(picturesShown, 3);
    ASSERT_TRUE(result);
    EXPECT_EQ(sendLines(), (QStringList{"send: Claude showed nothing for 3 files at once; pasting them one by one",
                                        "send: 3 pictures + 5 characters in " + *result}));
    EXPECT_EQ(access.pressed.size(), 5);  // the files, three pictures, the words
    EXPECT_EQ(clipboard.text(), "the user's words");
}

TEST_F(PasterSendTest, ABatchLandingJustLateIsNotPastedAgain)
{
    takesFiles = false;
    PasterSend::pastePicturesAndText({picture(1), picture(2)}, "words", [this](const QString& r) { result = r; });
    // The files show up only after the 1.5 s watch, just before the fallback would start.
    for (qint64 t = 0; t < 1500; t += 10) {
        react();
        run(10);
    }
    // Put in by hand between two clock steps, since react() ignores the file list here.
    addPicture();
    addPicture();
    for (qint64 t = 0; t < 3000; t += 10) {
        react();
        run(10);
    }
    ASSERT_TRUE(result);
    // Pasting again one by one would arrive as image/png, which react() shows whatever takesFiles
    // says, and make 4.
    EXPECT_EQ(picturesShown, 2);
    EXPECT_EQ(sendLines(), QStringList{"send: 2 pictures + 5 characters in " + *result});
}

TEST_F(PasterSendTest, Outcomes)
{
    struct Row {
        const char* name;
        std::function<void(PasterSendTest&)> arrange;
        QList<QByteArray> pictures;
        QString text;
        QString result;  // "<ms>" stands for the milliseconds
        QStringList lines;
        int shown;
        QStringList files;
    };
    const QList<Row> rows{
        {"no text", [](PasterSendTest&) {}, {picture(1), picture(2)}, "", "<ms>ms",
         {"send: 2 pictures + 0 characters in <ms>ms"}, 2, {"picture-1.png", "picture-2.png"}},
        {"no pictures", [](PasterSendTest&) {}, {}, "hi", "<ms>ms", {"send: 0 pictures + 2 characters in <ms>ms"}, 0, {}},
        {"neither", [](PasterSendTest&) {}, {}, "", "0ms", {"send: 0 pictures + 0 characters in 0ms"}, 0, {}},
        {"words not seen", [](PasterSendTest& t) { t.showsWords = false; }, {}, "hi", "<ms>ms, words not seen landing",
         {"send: 0 pictures + 2 characters in <ms>ms, words not seen landing"}, 0, {}},
        {"the second file cannot be written",
         [](PasterSendTest& t) {
             // A folder under the second picture's name makes writing that file fail. Two files
             // are then offered at once, yet the fallback still pastes all three pictures, and the
             // listing of plain files leaves the folder out.
             QDir().mkpath(t.folder + "/picture-2.png");
             t.takesFiles = false;
         },
         {picture(1), picture(2), picture(3)}, "hi", "<ms>ms",
         {"send: Claude showed nothing for 2 files at once; pasting them one by one",
          "send: 3 pictures + 2 characters in <ms>ms"},
         3, {"picture-1.png", "picture-3.png"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TearDown();
        SetUp();
        // Files stay for a minute but a row runs only 8 s, so the last row's files must be
        // cleared. This comes before arrange, which may create a folder in here.
        QDir(folder).removeRecursively();
        takesFiles = true;
        showsWords = true;
        // The presses of earlier rows are still in the list and must not be answered again.
        handled = access.pressed.size();
        picturesShown = 0;
        result.reset();
        const int before = sendLines().size();
        row.arrange(*this);
        PasterSend::pastePicturesAndText(row.pictures, row.text, [this](const QString& r) { result = r; });
        for (qint64 t = 0; t < 8000; t += 10) {
            react();
            run(10);
        }
        ASSERT_TRUE(result);
        // Takes the number before the first "ms" and puts it into the expected texts. This checks
        // the wording and that result and log agree, not the duration; only the "neither" row
        // fixes it, at 0.
        const QString ms = result->section("ms", 0, 0);
        EXPECT_EQ(*result, QString(row.result).replace("<ms>", ms));
        QStringList expected;
        for (const QString& line : row.lines) expected << QString(line).replace("<ms>", ms);
        EXPECT_EQ(sendLines().mid(before), expected);
        EXPECT_EQ(picturesShown, row.shown);
        EXPECT_EQ(QDir(folder).entryList(QDir::Files), row.files);
        EXPECT_EQ(clipboard.text(), "the user's words");
    }
}

TEST_F(PasterSendTest, RefusedBeforeAnythingIsTouched)
{
    struct Row {
        const char* name;
        bool running;
        bool trusted;
        QString result;
    };
    const Row rows[] = {{"no app", false, true, "Claude isn't running"}, {"not trusted", true, false, "needs Accessibility"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Cleared so that the previous row's answer cannot pass for this one.
        result.reset();
        apps.apps = row.running ? QList<AppRegistry::App>{{kClaude, kClaudeId, "Claude"}} : QList<AppRegistry::App>{};
        apps.front(row.running ? kClaude : 0);
        probe.setAccessibility(row.trusted);
        const int writes = clipboard.writes;
        PasterSend::pastePicturesAndText({picture(1)}, "words", [this](const QString& r) { result = r; });
        EXPECT_EQ(result, row.result);  // at once
        // Lets any delayed step come due before checking that no folder, clipboard write or log
        // line appeared.
        run(3000);
        EXPECT_FALSE(QFileInfo::exists(folder));
        EXPECT_EQ(clipboard.writes, writes);
        EXPECT_TRUE(sendLines().isEmpty());
    }
}
