#pragma once
#include "app/Mirel.h"
#include "app/Palette.h"
#include "ui/IconTile.h"
#include "ui/Symbol.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDrag>
#include <QFile>
#include <QFont>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <optional>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QVBoxLayout;

// The persona setup view's small pieces: its sizes, marks, badges, look buttons,
// the draggable avatar and the layout helpers its steps are built with.
namespace MirelSetupParts {

inline constexpr int inset = 24;
inline constexpr int titlePixels = 22;
inline constexpr int headlinePixels = 13;
inline constexpr int calloutPixels = 12;
inline constexpr int captionPixels = 11;
inline const QString telegramSite = QStringLiteral("https://t.me");

QFont sized(QFont f, int pixels, QFont::Weight weight = QFont::Normal);
void setInk(QWidget* w, const QColor& colour);
QColor green();
QColor red();

// A symbol drawn at a fixed size in one colour, or in the text's secondary colour.
class SymbolMark final : public QWidget {
public:
    SymbolMark(const QString& name, std::optional<QColor> colour, int side, QWidget* parent)
        : QWidget(parent), m_symbol(name), m_colour(colour)
    {
        setFixedSize(side, side);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor c = m_colour.value_or(palette().color(QPalette::PlaceholderText));
        m_symbol.paint(&p, QRectF(rect()), c);
    }

private:
    Symbol m_symbol;
    std::optional<QColor> m_colour;
};

// A symbol and a wrapping text beside it.
QWidget* symbolLine(const QString& symbol, QLabel* text, std::optional<QColor> colour, int pixels, QWidget* parent);

// The step's badge: a green circle with a tick once done, else the number on a faint accent.
class Badge final : public QWidget {
public:
    Badge(int n, QWidget* parent) : QWidget(parent), m_n(n), m_tick(QStringLiteral("checkmark")) { setFixedSize(26, 26); }
    void setDone(bool done)
    {
        if (done == m_done) return;
        m_done = done;
        setAccessibleName(done ? QStringLiteral("done") : QString::number(m_n));
        update();
    }
    bool done() const { return m_done; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor accent = palette().color(QPalette::Highlight);
        QColor fill = m_done ? green() : accent;
        if (!m_done) fill.setAlphaF(0.15f);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawEllipse(QRectF(rect()));
        if (m_done) {
            m_tick.paint(&p, QRectF(rect()).adjusted(7, 7, -7, -7), Qt::white);
            return;
        }
        p.setFont(sized(font(), calloutPixels, QFont::DemiBold));
        p.setPen(accent);
        p.drawText(rect(), Qt::AlignCenter, QString::number(m_n));
    }

private:
    int m_n;
    bool m_done = false;
    Symbol m_tick;
};

// One look to pick: its tile, ringed in the accent colour while it is the chosen one.
class LookButton final : public QAbstractButton {
public:
    LookButton(const Mirel::Look& look, QWidget* parent) : QAbstractButton(parent), m_look(look), m_symbol(look.symbol)
    {
        setCheckable(true);
        setFixedSize(28 + 2 * 6, 28 + 2 * 6);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(words(look.symbol));
    }

    // What a screen reader says for a look: its picture in words, not the symbol's name.
    static QString words(const QString& symbol)
    {
        if (symbol == QLatin1String("sparkles")) return QStringLiteral("Sparkles");
        if (symbol == QLatin1String("leaf.fill")) return QStringLiteral("Leaf");
        if (symbol == QLatin1String("star.fill")) return QStringLiteral("Star");
        if (symbol == QLatin1String("moon.stars.fill")) return QStringLiteral("Moon and stars");
        QString plain = symbol.section(QLatin1Char('.'), 0, 0);
        return plain.left(1).toUpper() + plain.mid(1);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF tile(6, 6, 28, 28);
        IconTile::paintTile(&p, tile, m_symbol, m_look.color(Palette::tone(palette())));
        if (!isChecked()) return;
        // Laid 3 points outside the tile, 2.5 wide.
        p.setPen(QPen(palette().color(QPalette::Highlight), 2.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(tile.adjusted(-3, -3, 3, 3), 8, 8);
    }

private:
    Mirel::Look m_look;
    Symbol m_symbol;
};

// The avatar picture, which drags out of the window as its file.
class AvatarPicture final : public QWidget {
public:
    explicit AvatarPicture(QWidget* parent) : QWidget(parent)
    {
        setFixedSize(36, 36);
        setCursor(Qt::OpenHandCursor);
        setAccessibleName(QStringLiteral("Avatar"));
    }
    void reload()
    {
        m_image = QImage(Mirel::avatarFile());
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (m_image.isNull()) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), 8, 8);
        p.setClipPath(clip);
        p.drawImage(QRectF(rect()), m_image);
    }
    void mousePressEvent(QMouseEvent* event) override { m_pressed = event->position().toPoint(); }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!(event->buttons() & Qt::LeftButton)) return;
        if ((event->position().toPoint() - m_pressed).manhattanLength() < QApplication::startDragDistance()) return;
        auto* drag = new QDrag(this);
        auto* data = new QMimeData;
        data->setUrls({QUrl::fromLocalFile(Mirel::avatarFile())});
        drag->setMimeData(data);
        if (!m_image.isNull()) drag->setPixmap(QPixmap::fromImage(m_image.scaled(36, 36)));
        drag->exec(Qt::CopyAction);
    }

private:
    QImage m_image;
    QPoint m_pressed;
};

QLineEdit* field(const QString& placeholder, int width, QWidget* parent);
QHBoxLayout* rowOf(QWidget* owner, int spacing);
QVBoxLayout* columnOf(QWidget* owner, int spacing);
QLabel* redLine(QWidget* parent);
QString shownName(const QString& typed);

}  // namespace MirelSetupParts
