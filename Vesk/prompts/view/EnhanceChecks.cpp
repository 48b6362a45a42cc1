/*
 * Runs two developer jobs that print their findings. The first fills the shared model with a draft
 * and sample pictures, then saves the view once per state: plain, hovered, expanded and, after a
 * real rewrite, answered. The second prints sample send texts, then takes ten generated pictures
 * through files and a URI list and checks what comes back. Waiting for the rewrite goes through
 * one replaceable function, which keeps the event loop running or hands over to a test's own.
 * Model state set by one step carries into the next picture, so hover and expansion are cleared in
 * between.
 */
#include "prompts/view/EnhanceChecks.h"

#include "agents/WarmAgent.h"
#include "app/Appearance.h"
#include "base/Files.h"
#include "base/Time.h"
#include "platform/Png.h"
#include "prompts/Enhance.h"
#include "prompts/EnhanceModel.h"
#include "prompts/view/EnhanceView.h"
#include "ui/Snapshot.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QEventLoop>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QTimer>
#include <QUrl>
#include <QUuid>
#include <cstdio>

namespace EnhanceChecks {
namespace {

constexpr int kWaitSeconds = 180;
constexpr double kStep = 0.3;
constexpr double kSettle = 0.4;
const QSize kShot{820, 560};

// The replacement for the wait, empty until setTurnForTesting fills it. An empty function tests
// false, which is how turn() falls back to the real event loop.
Turn& turnOverride()
{
    static Turn turn;
    return turn;
}

// Waits without blocking: a nested loop keeps delivering timers and signals until the single shot
// quits it, so 0.3 waits about 300 ms. An override replaces the wait altogether.
void turn(double seconds)
{
    if (turnOverride()) return turnOverride()(seconds);
    QEventLoop loop;
    QTimer::singleShot(qRound(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
}

void print(const QString& line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
}

// Six notes, matching the modulus in renderEnhance. The mix of long, short and empty ones shows
// wrapping, a single line and the placeholder.
const QStringList& sampleNotes()
{
    static const QStringList notes{
        QStringLiteral("The Deploy button stays greyed out after a fresh commit, even though the build finished and the checks are green."),
        QStringLiteral("This is what I get when I try the same deploy from the command line: it stops at the upload step with exit code 1"),
        QString(),
        QStringLiteral("I think the Node version setting here may be wrong, it still says 16 while the project asks for 20 in its files."),
        QStringLiteral("after a reload"),
        QString(),
    };
    return notes;
}

const QList<QColor>& sampleColours()
{
    // Teal, orange, indigo, pink, green and brown.
    static const QList<QColor> colours{QColor(48, 176, 199), QColor(255, 149, 0),  QColor(88, 86, 214),
                                       QColor(255, 45, 85),  QColor(52, 199, 89),  QColor(162, 132, 94)};
    return colours;
}

QByteArray sampleShot(int i)
{
    QImage image(400, 240, QImage::Format_ARGB32);
    // The modulus wraps round the six colours, so the seventh picture (i = 6) is teal again while
    // its label reads "Screen 7".
    image.fill(sampleColours()[i % 6]);
    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont font;
    font.setBold(true);
    // Sized in pixels, so the label keeps its proportion to the 400 by 240 image whatever the
    // screen's resolution.
    font.setPixelSize(34);
    p.setFont(font);
    p.setPen(Qt::white);
    // The text's origin is 110 points up from the bottom, 20 in from the left.
    const int lineHeight = QFontMetrics(font).height();
    p.drawText(QRect(20, 240 - 110 - lineHeight, 380, lineHeight), Qt::AlignLeft | Qt::AlignBottom,
               QStringLiteral("Screen ") + QString::number(i + 1));
    // The painter has to let go of the image before it is encoded.
    p.end();
    return Png::encode(image);
}

// Builds a new view for each picture, so what differs between two snapshots comes from the model.
// When no picture could be taken, no file is written.
void snapshot(EnhanceModel& model, const QString& out, const QString& name)
{
    auto view = std::make_unique<EnhanceView>(model, EnhanceView::Actions{});
    const std::optional<QByteArray> png = Snapshot::picture(std::move(view), kShot, kSettle);
    if (png) Files::writeAtomic(out + QLatin1Char('-') + name + QStringLiteral(".png"), *png, Files::Public);
}

QByteArray picture(int i)
{
    QImage image(1200, 800, QImage::Format_ARGB32);
    // Hues run from 0 to 0.9 for i = 0 to 9, so the ten pictures differ; a hue of 1 would be the
    // same red as 0.
    image.fill(QColor::fromHsvF(float(i) / 10, 0.6f, 0.9f, 1.0f));
    return Png::encode(image);
}

}  // namespace

QString escaped(const QString& text)
{
    QString out = text;
    // Backslashes go first. Done later, the replacement would also double the ones added for
    // quotes, newlines and tabs: a quote would come out as two backslashes and a quote.
    out.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('"'), QLatin1String("\\\""))
        .replace(QLatin1Char('\n'), QLatin1String("\\n"))
        .replace(QLatin1Char('\t'), QLatin1String("\\t"));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

void setTurnForTesting(Turn turn)
{
    turnOverride() = std::move(turn);
}

void renderEnhance(const QString& ask, const QString& out, int pictures, bool run)
{
    Appearance::shared().apply();
    EnhanceModel& model = Enhance::model();
    model.setDraft(ask);
    for (int i = 0; i < std::max(pictures, 0); ++i) {
        const QByteArray png = sampleShot(i);
        if (png.isEmpty()) continue;
        model.attach(png);
        model.setNote(model.shots().last().id, sampleNotes()[i % 6]);
    }
    snapshot(model, out, QStringLiteral("before"));
    if (!model.shots().isEmpty()) {
        const QList<EnhanceShot>& shots = model.shots();
        // Hovers the second picture when there are several, else the only one.
        model.setHovering(shots.value(shots.size() > 1 ? 1 : 0).id);
        snapshot(model, out, QStringLiteral("hover"));
        // Cleared so that the expanded snapshot doesn't also carry the hover shade.
        model.setHovering(std::nullopt);
        model.setExpanded(model.shots().first().id);
        snapshot(model, out, QStringLiteral("expanded"));
        model.setExpanded(std::nullopt);
    }
    if (!run) return;
    model.enhance();
    // The rewrite finishes through the event loop, so the wait turns it in steps of 0.3 seconds,
    // for 180 seconds at most. After a timeout the job still prints and draws whatever the model
    // holds by then.
    QElapsedTimer waited;
    waited.start();
    while (model.working() && waited.elapsed() < kWaitSeconds * 1000) turn(kStep);
    // Whole seconds, rounded down: 12900 ms prints as 12s.
    QString line = QStringLiteral("enhance answered in %1s").arg(waited.elapsed() / 1000);
    if (model.problem()) line += QStringLiteral(" (problem: ") + *model.problem() + QLatin1Char(')');
    print(line + QStringLiteral(":\n") + model.result());
    snapshot(model, out, QStringLiteral("after"));
    // The warm process readied after the rewrite ends at the end of its input;
    // the job waits a few seconds at most for it.
    WarmAgent& warm = WarmAgent::enhance();
    warm.stop();
    waited.restart();
    while (warm.anyRunning() && waited.elapsed() < 5000) turn(0.05);
}

void sendCheck()
{
    print(QStringLiteral("== words, 1 line between pictures:"));
    print(escaped(Enhance::sendText(QStringLiteral("Fix the deploy. See 🖼 1 to 🖼 3."),
                                    {QStringLiteral("greyed out button"), QString(), QStringLiteral("the error\nexit code 1")}, 1)));
    print(QStringLiteral("== words, 0 lines:"));
    print(escaped(Enhance::sendText(QStringLiteral("Fix it."), {QStringLiteral("a"), QStringLiteral("b")}, 0)));
    print(QStringLiteral("== no pictures:"));
    print(escaped(Enhance::sendText(QStringLiteral("Just words."), {}, 1)));

    QElapsedTimer clock;
    clock.start();
    QList<QByteArray> pngs;
    for (int i = 0; i < 10; ++i) {
        const QByteArray png = picture(i);
        // A picture that failed to encode is dropped, which the count of ten further down then
        // reports.
        if (!png.isEmpty()) pngs << png;
    }
    const qint64 making = clock.elapsed();

    clock.restart();
    // A new UUID gives each run its own folder, so the removal at the end can't take another run's
    // files.
    const QString folder = QDir::tempPath() + QStringLiteral("/tavlin-send-check-")
                           + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    QDir().mkpath(folder);
    QList<QUrl> written;
    for (int n = 1; n <= pngs.size(); ++n) {
        const QString path = folder + QStringLiteral("/picture-%1.png").arg(n);
        // Only files that were really written get a URL; one failed write leaves nine items and
        // the order check prints false.
        if (Files::writeAtomic(path, pngs[n - 1], Files::Private)) written << QUrl::fromLocalFile(path);
    }
    // The file items go as the clipboard service puts them: one text/uri-list.
    QByteArray list;
    for (const QUrl& url : written) list += url.toEncoded() + "\r\n";
    auto board = std::make_unique<QMimeData>();
    board->setData(QStringLiteral("text/uri-list"), list);
    QList<QUrl> read;
    for (const QUrl& url : board->urls())
        if (url.isLocalFile()) read << url;
    const qint64 roundTrip = clock.elapsed();

    // True only when all ten items came back and item i is named picture-(i + 1).png, so both a
    // missing and a swapped file turn it false.
    bool inOrder = read.size() == 10;
    for (int i = 0; inOrder && i < read.size(); ++i)
        inOrder = QFileInfo(read[i].toLocalFile()).fileName() == QStringLiteral("picture-%1.png").arg(i + 1);
    // Stays true when nothing was read, so it means something only together with the printed item
    // count.
    bool readable = true;
    for (const QUrl& url : read) {
        const auto bytes = Files::contents(url.toLocalFile());
        QImage image;
        // Decoding the bytes shows that the content survived, not just that a file exists at the
        // path.
        if (!bytes || !image.loadFromData(*bytes)) {
            readable = false;
            break;
        }
    }
    QStringList types;
    if (!read.isEmpty())
        for (const QString& type : board->formats()) types << QLatin1Char('"') + type + QLatin1Char('"');

    print(QStringLiteral("== 10 pictures (1200x800, made in %1ms): %2 file items, in order: %3, all readable PNGs: %4, types: [%5], "
                         "written and read back in %6ms")
              .arg(making)
              .arg(read.size())
              .arg(inOrder ? QStringLiteral("true") : QStringLiteral("false"))
              .arg(readable ? QStringLiteral("true") : QStringLiteral("false"))
              .arg(types.join(QStringLiteral(", ")))
              .arg(roundTrip));
    board.reset();
    QDir(folder).removeRecursively();
}

}  // namespace EnhanceChecks
