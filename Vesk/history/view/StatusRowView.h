#pragma once
#include "history/StatusLines.h"
#include "ui/Symbol.h"

#include <QFont>
#include <QWidget>

class QLabel;
class ThinkingDots;

// The panel's type sizes, in points.
namespace StatusType {
QFont headline();
QFont callout();
QFont caption(bool semibold = false);
QFont caption2();
}  // namespace StatusType

// Text drawn in at most a given number of lines, the last one cut short with
// an ellipsis; optionally struck through.
class ClampedText : public QWidget {
public:
    ClampedText(const QFont& font, int maxLines, QWidget* parent = nullptr);

    void setText(const QString& text);
    void setColor(const QColor& colour);
    void setStruck(bool struck);
    const QString& text() const { return m_text; }
    bool struck() const { return m_font.strikeOut(); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The first line's ascent, for lining up neighbours on its baseline.
    int firstAscent() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<QString> linesFor(int width) const;

    QString m_text;
    QFont m_font;
    QColor m_colour;
    int m_maxLines;
};

// The mark of a row: a symbol in its tint, or the working dots.
class StatusMark : public QWidget {
public:
    explicit StatusMark(QWidget* parent = nullptr);
    void setMark(const StatusLines::Mark& mark);
    const StatusLines::Mark& mark() const { return m_mark; }
    QSize sizeHint() const override;

    static constexpr int kBox = 22;
    static constexpr int kSymbol = 14;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    StatusLines::Mark m_mark;
    Symbol m_symbol;
    ThinkingDots* m_dots;
};

// One row of a live status panel, updated in place.
class StatusRowView : public QWidget {
public:
    explicit StatusRowView(QWidget* parent = nullptr);
    void setLine(const StatusLines::Line& line);
    void setStatus(const QString& status);
    const StatusLines::Line& line() const { return m_line; }
    QString statusText() const;
    const ClampedText* title() const { return m_title; }
    const StatusMark* markView() const { return m_mark; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    StatusLines::Line m_line;
    StatusMark* m_mark;
    ClampedText* m_title;
    QLabel* m_status;
};
