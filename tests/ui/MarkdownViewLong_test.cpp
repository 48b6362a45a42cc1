// Long replies: cut at the shown limit with a line that opens the whole reply,
// and parsed on a worker whose answer reaches only the view and text it was for.
#include "ui/MarkdownView.h"

#include "app/MarkdownCut.h"
#include "base/Files.h"
#include "support/FakeWorkspace.h"
#include "support/TestHome.h"

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTextDocument>
#include <QThreadPool>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Numbered paragraphs, so where a text was cut and which text is shown can be read off.
QString paragraphs(const QString& tag, int count)
{
    QString out;
    for (int i = 0; i < count; ++i)
        out += QStringLiteral("Paragraph %1 of %2, with **bold** words and `code` in it.\n\n").arg(i).arg(tag);
    return out;
}

// Lets every worker finish and the answers they posted arrive.
void settle()
{
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::sendPostedEvents();
}

// Waits for the view to show its text when a worker prepares it.
bool waitShown(MarkdownView& view)
{
    if (view.isReady()) return true;
    QSignalSpy shown(&view, &MarkdownView::shown);
    return shown.wait(60000);
}

TEST(MarkdownViewLong, AReplyOverTheLimitIsCutAtALineWithALineThatSaysSo)
{
    const QString text = paragraphs(QStringLiteral("A"), 8000);  // about 500 KB
    ASSERT_GT(text.toUtf8().size(), Markdown::kShownLimit);
    MarkdownView view(text);
    ASSERT_TRUE(waitShown(view));

    EXPECT_TRUE(view.isCut());
    EXPECT_EQ(view.text(), text);
    const QString& shown = view.shownText();
    EXPECT_TRUE(text.startsWith(shown));
    EXPECT_LE(shown.toUtf8().size(), Markdown::kShownLimit);
    EXPECT_TRUE(shown.endsWith(QLatin1Char('\n')));
    EXPECT_FALSE(view.endsInText()) << "a trailer goes on its own line under the notice";

    // The document holds the head's paragraphs and none after it.
    const QString lastLine = shown.trimmed().section(QLatin1Char('\n'), -1);
    ASSERT_TRUE(lastLine.startsWith(QStringLiteral("Paragraph "))) << lastLine.toStdString();
    const int last = lastLine.section(QLatin1Char(' '), 1, 1).toInt();
    const QString plain = view.document()->toPlainText();
    EXPECT_TRUE(plain.contains(QStringLiteral("Paragraph %1 of A, with bold words").arg(last)));
    EXPECT_FALSE(plain.contains(QStringLiteral("Paragraph %1 of A").arg(last + 1)));

    auto* notice = view.findChild<QLabel*>(QStringLiteral("cutNotice"));
    ASSERT_TRUE(notice);
    EXPECT_FALSE(notice->isHidden());
    EXPECT_EQ(view.cutNotice(), notice->text());
    EXPECT_TRUE(notice->text().startsWith(QStringLiteral("Only the first 64 KB of this reply are shown.")));
    EXPECT_GT(view.heightForWidth(400), notice->heightForWidth(400));
}

TEST(MarkdownViewLong, AShortReplyHasNoNotice)
{
    MarkdownView view(paragraphs(QStringLiteral("A"), 3));
    EXPECT_FALSE(view.isCut());
    EXPECT_TRUE(view.cutNotice().isEmpty());
    EXPECT_TRUE(view.findChild<QLabel*>(QStringLiteral("cutNotice"))->isHidden());
    FakeWorkspace workspace;
    EXPECT_FALSE(view.openWhole());
    EXPECT_TRUE(workspace.opened.isEmpty());
}

TEST(MarkdownViewLong, TheNoticeOpensTheSourceFileWithTheSystemViewer)
{
    FakeWorkspace workspace;
    MarkdownView view(paragraphs(QStringLiteral("A"), 8000));
    const QString source = TestHome::dataFolder() + QStringLiteral("/agents/a/runs/1/result.md");
    view.setSourceFile(source);
    ASSERT_TRUE(waitShown(view));
    auto* notice = view.findChild<QLabel*>(QStringLiteral("cutNotice"));
    ASSERT_TRUE(notice);
    emit notice->linkActivated(QStringLiteral("whole"));
    EXPECT_EQ(workspace.opened, QStringList{source});
}

TEST(MarkdownViewLong, WithoutASourceTheWholeTextGoesToAPrivateFileThatOpens)
{
    FakeWorkspace workspace;
    const QString text = paragraphs(QStringLiteral("A"), 8000);
    MarkdownView view(text);
    ASSERT_TRUE(waitShown(view));
    emit view.findChild<QLabel*>(QStringLiteral("cutNotice"))->linkActivated(QStringLiteral("whole"));
    ASSERT_EQ(workspace.opened.size(), 1);
    const QString path = workspace.opened.first();
    EXPECT_EQ(Files::read(path).value_or(QByteArray()), text.toUtf8());
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Asked again, the same file opens: it is written once per text.
    EXPECT_TRUE(view.openWhole());
    EXPECT_EQ(workspace.opened, (QStringList{path, path}));
    QFile::remove(path);
}

TEST(MarkdownViewLong, ALongTextIsParsedOffTheMainThreadAndDelivered)
{
    MarkdownView view;
    view.resize(400, 10);
    const QString text = paragraphs(QStringLiteral("B"), 1000);  // about 60 KB, under the limit
    view.setText(text);
    EXPECT_FALSE(view.isReady()) << "a long text is not laid out in the caller's turn";
    EXPECT_FALSE(view.document()->toPlainText().contains(QStringLiteral("of B")));

    QSignalSpy shown(&view, &MarkdownView::shown);
    ASSERT_TRUE(shown.wait(60000));
    EXPECT_TRUE(view.isReady());
    EXPECT_FALSE(view.isCut());
    const QString plain = view.document()->toPlainText();
    EXPECT_TRUE(plain.startsWith(QStringLiteral("Paragraph 0 of B")));
    EXPECT_TRUE(plain.contains(QStringLiteral("Paragraph 999 of B")));
    EXPECT_GT(view.heightForWidth(400), 1000);
    EXPECT_GT(view.sizeHint().height(), 0);
}

// What replaces a text whose worker has not answered yet.
struct Superseding {
    const char* name;
    bool nextIsLong;  // else short, laid out at once
};

class MarkdownViewSuperseded : public testing::TestWithParam<Superseding> {};

TEST_P(MarkdownViewSuperseded, TheOlderAnswerIsNotApplied)
{
    MarkdownView view;
    QSignalSpy shown(&view, &MarkdownView::shown);
    view.setText(paragraphs(QStringLiteral("Old"), 1000));
    ASSERT_FALSE(view.isReady());
    const QString next = GetParam().nextIsLong ? paragraphs(QStringLiteral("New"), 1200) : paragraphs(QStringLiteral("New"), 2);
    view.setText(next);
    settle();

    EXPECT_TRUE(view.isReady());
    EXPECT_EQ(shown.count(), 1) << "only the newest text is shown";
    const QString plain = view.document()->toPlainText();
    EXPECT_TRUE(plain.contains(QStringLiteral("Paragraph 1 of New")));
    EXPECT_FALSE(plain.contains(QStringLiteral("of Old")));
}

INSTANTIATE_TEST_SUITE_P(MarkdownView, MarkdownViewSuperseded,
                         testing::Values(Superseding{"byALongText", true}, Superseding{"byAShortText", false}),
                         [](const testing::TestParamInfo<Superseding>& info) { return info.param.name; });

TEST(MarkdownViewLong, AnAnswerForAViewThatIsGoneIsDropped)
{
    QPointer<MarkdownView> view = new MarkdownView(paragraphs(QStringLiteral("Gone"), 1000));
    ASSERT_FALSE(view->isReady());
    delete view.data();
    settle();  // the worker's answer arrives for no view; the sanitizers see any use of it
    EXPECT_TRUE(view.isNull());
}

}  // namespace
