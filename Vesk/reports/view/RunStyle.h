#pragma once
#include "ui/Symbol.h"
#include "ui/ToneColor.h"

#include <QFont>
#include <QLabel>
#include <QToolButton>
#include <QString>

class QLabel;
class QWidget;

// Fonts and labels the run views and report cards share.
namespace RunStyle {

QFont scaled(const QFont& base, qreal scale, QFont::Weight weight = QFont::Normal);
QFont caption(const QFont& base);
QFont mono(const QFont& base);
// A label in the given font, its colour kept in step with light and dark.
QLabel* label(const QString& text, const QFont& font, const ToneColor::Pick& colour = {}, QWidget* parent = nullptr);
ToneColor::Pick tertiary();
ToneColor::Pick red();
// A small progress indicator beside a secondary text, such as "Writing…".
QWidget* busy(const QString& text, const QFont& font);

}  // namespace RunStyle


// A label that keeps to one line and ends in "…" when it does not fit.
class OneLineLabel : public QLabel {
public:
    explicit OneLineLabel(const QString& text = {}, QWidget* parent = nullptr);
    void setFullText(const QString& text);
    QString fullText() const { return m_full; }
    // The least width it asks of a layout (20 unless set): 0 lets it give way wholly.
    void setLeastWidth(int least);
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fit();
    QString m_full;
    int m_least = 20;
};


// A system symbol drawn at paint time, so it follows light and dark.
class SymbolMark : public QWidget {
public:
    SymbolMark(const QString& symbol, int size, ToneColor::Pick colour, QWidget* parent = nullptr);
    void setSymbol(const QString& symbol);
    QString symbol() const { return m_symbol.name(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Symbol m_symbol;
    ToneColor::Pick m_colour;
};

// A borderless button with a symbol beside its text; the symbol is drawn anew
// whenever the palette changes.
class SymbolButton : public QToolButton {
public:
    SymbolButton(const QString& text, const QString& symbol, ToneColor::Pick colour, QWidget* parent = nullptr);
    void setSymbol(const QString& symbol);
    QString symbol() const { return m_symbol; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void paintIcon();
    QString m_symbol;
    ToneColor::Pick m_colour;
};
