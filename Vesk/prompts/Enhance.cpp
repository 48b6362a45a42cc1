/*
 * Turns the Enhance panel's text and pictures into what Claude receives. sheet() draws the
 * pictures into one numbered image for the rewrite request, while send() pastes the separate
 * pictures followed by the words sendText() builds. Sending is asynchronous: send() copies the
 * model's state first, and its callback uses those copies to clear only what was sent, once the
 * paste is known to have landed.
 */
#include "prompts/Enhance.h"

#include "base/Log.h"
#include "base/Owner.h"
#include "paste/PasterPictures.h"
#include "paste/PasterSend.h"
#include "platform/Clipboard.h"
#include "platform/Png.h"
#include "platform/Sounds.h"
#include "prompts/EnhanceModel.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace Enhance {
namespace {

constexpr int kWidest = 1600;
constexpr int kBand = 44;
constexpr int kLabelX = 8;
constexpr int kLabelY = 6;
constexpr int kLabelSize = 26;
constexpr int kMostLines = 5;

// The words are in Claude's box: the outcome is the time alone.
bool landed(const QString& outcome)
{
    // "85ms" passes; a text with a comma in it doesn't, even if it ends in "ms".
    return outcome.endsWith(QLatin1String("ms")) && !outcome.contains(QLatin1Char(','));
}

}  // namespace

EnhanceModel& model()
{
    return Owner::current().get<EnhanceModel>([] { return new EnhanceModel; });
}

std::optional<QByteArray> sheet(const QList<QByteArray>& pngs)
{
    QList<QImage> images;
    for (const QByteArray& png : pngs) {
        QImage image;
        if (image.loadFromData(png) && !image.isNull()) images << image;
    }
    if (images.isEmpty()) return std::nullopt;

    // Points are pixels here: the sheet is drawn at scale 1.
    int widest = 0;
    for (const QImage& image : images) widest = std::max(widest, image.width());
    // For pictures of 2000×1000 and 800×600 the width is 1600 and the scales are 0.8 and 1, as
    // 1600 / 800 is capped. The heights become 800 and 600, and with two bands of 44 the sheet is
    // 1488 high.
    const int width = std::min(widest, kWidest);
    QList<double> heights;
    double height = 0;
    for (const QImage& image : images) {
        const double s = std::min(double(width) / std::max(image.width(), 1), 1.0);
        heights << image.height() * s;
        height += heights.last() + kBand;
    }

    // Rounded up, so a fractional total doesn't cut off the last row of pixels. QImage is null
    // when it can't be allocated, and its pixels start uninitialised, hence the check and the
    // fill.
    QImage canvas(width, int(std::ceil(height)), QImage::Format_ARGB32);
    if (canvas.isNull()) return std::nullopt;
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont font;
    font.setBold(true);
    font.setPixelSize(kLabelSize);
    painter.setFont(font);
    painter.setPen(Qt::black);
    double top = 0;
    for (int i = 0; i < images.size(); ++i) {
        const QString label = QStringLiteral("🖼 ") + QString::number(i + 1);
        painter.drawText(QRectF(kLabelX, top + kLabelY, width, kBand), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, label);
        // Has to be the same formula as in the measuring loop, because heights[i] was computed
        // with that scale.
        const double s = std::min(double(width) / std::max(images[i].width(), 1), 1.0);
        painter.drawImage(QRectF(0, top + kBand, images[i].width() * s, heights[i]), images[i]);
        top += kBand + heights[i];
    }
    // Painting must be finished before the canvas is encoded.
    painter.end();
    const QByteArray png = Png::encode(canvas);
    if (png.isEmpty()) return std::nullopt;
    return png;
}

QString sendText(const QString& text, const QStringList& notes, int lines)
{
    // Out-of-range values are pulled in: -1 acts as 0 and 9 as 5.
    lines = std::clamp(lines, 0, kMostLines);
    QString labels;
    for (int i = 0; i < notes.size(); ++i) {
        // The separator goes only between labels. Notes "a" and "b" with 2 lines give "🖼 1 a", two
        // newlines, "🖼 2 b".
        if (i > 0) labels += lines == 0 ? QStringLiteral(" ") : QString(lines, QLatin1Char('\n'));
        labels += QStringLiteral("🖼 ") + QString::number(i + 1) + QLatin1Char(' ') + notes[i].trimmed();
    }
    // Empty parts are left out, so labels without a text don't begin with a blank line.
    QStringList parts;
    if (!text.isEmpty()) parts << text;
    if (!labels.isEmpty()) parts << labels;
    return parts.join(notes.isEmpty() ? QString() : QStringLiteral("\n\n"));
}

void send(EnhanceModel& model, const std::function<void()>& hide, const std::function<void()>& showAgain)
{
    QString text = model.result().trimmed();
    if (text.isEmpty()) text = model.draft().trimmed();
    // Returns before `hide`, so the panel stays open when there is nothing to send.
    if (text.isEmpty() && model.shots().isEmpty()) return;
    if (hide) hide();

    const QList<EnhanceShot> shots = model.shots();
    // Kept untrimmed, unlike `text`, because the callback compares them with the model's own
    // values.
    const QString draft = model.draft(), result = model.result();
    QStringList notes;
    for (const EnhanceShot& shot : shots) notes << shot.note;
    const QList<QByteArray> pictures = model.pictures();
    const int n = int(shots.size());
    const QString words = sendText(text, notes, PasterPictures::linesBetween());
    PasterPictures::continuePictures(n);

    // The panel keeps what it sent until the words are seen in Claude's box: a
    // paste that went nowhere must not take the user's ask with it.
    QPointer<EnhanceModel> self(&model);
    PasterSend::Options options;
    options.ownLine = true;
    options.forward = true;
    PasterSend::pastePicturesAndText(pictures, words, [self, n, draft, result, shots, showAgain](const QString& outcome) {
        Log::line(QStringLiteral("enhance: sent %1 pictures (%2)").arg(n).arg(outcome));
        // If the model has gone, nothing is cleared and `showAgain` doesn't run; the log line is
        // all that remains.
        if (!self) return;
        if (!landed(outcome)) {
            if (showAgain) showAgain();
            return;
        }
        // Only what was sent goes: an ask written since stays.
        if (self->draft() == draft) self->setDraft(QString());
        if (self->result() == result) self->setResult(QString());
        // Works on a copy and stores it once, so listeners hear of one change however many
        // pictures go.
        QList<EnhanceShot> left = self->shots();
        left.erase(std::remove_if(left.begin(), left.end(), [&shots](const EnhanceShot& s) { return shots.contains(s); }),
                   left.end());
        self->setShots(left);
    }, options);
}

void copy(const EnhanceModel& model)
{
    Clipboard::shared().setText(model.result());
    Sounds::shared().play(QStringLiteral("Pop"));
}

}  // namespace Enhance
