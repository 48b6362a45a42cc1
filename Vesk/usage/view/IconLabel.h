#pragma once
#include "usage/view/UsageStyle.h"

#include <QColor>
#include <QWidget>

class QLabel;

// A symbol and a text in one colour (the secondary text colour unless told),
// all of which can change in place and follow the appearance.
class IconLabel : public QWidget {
    Q_OBJECT
public:
    IconLabel(const QString& symbol, const QString& text, qreal scale, QWidget* parent = nullptr);
    void set(const QString& symbol, const QString& text, UsageStyle::Tone tone = UsageStyle::Tone::secondary);
    QString symbol() const { return m_symbol; }
    QString text() const;
    QColor colour() const;
    // Wraps the text over more lines.
    void setWrap(bool wrap);

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    QString m_symbol;
    UsageStyle::Tone m_tone = UsageStyle::Tone::secondary;
    qreal m_scale;
    QLabel* m_icon;
    QLabel* m_text;
};
