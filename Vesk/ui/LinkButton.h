#pragma once
#include "ui/Symbol.h"

#include <QAbstractButton>

// A borderless text button, with an optional leading symbol: a link in the
// link colour, or a quiet control in the secondary colour. Colours come from
// the palette when painting, so they follow light and dark.
class LinkButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Ink { link, secondary };
    LinkButton(const QString& text, Ink ink, QWidget* parent = nullptr);
    void setSymbol(const QString& symbol);
    QString symbol() const { return m_symbol.name(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor ink() const;
    Ink m_ink;
    Symbol m_symbol;
};
