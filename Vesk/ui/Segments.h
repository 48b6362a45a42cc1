#pragma once
#include <QList>
#include <QString>
#include <QWidget>
#include <utility>

class QAbstractButton;
class QToolButton;

// A segmented picker: one checkable button per value, one of them on. Each segment
// takes the keyboard's focus (Tab stops at every one, Space picks it), and the arrow
// keys move to the segment beside and pick it, as in a group of radio buttons.
class Segments : public QWidget {
    Q_OBJECT
public:
    // Values and their labels, in order.
    Segments(const QList<std::pair<QString, QString>>& values, QWidget* parent = nullptr);
    // Checks the segment of `value` (none when no segment has it); emits nothing.
    void setCurrent(const QString& value);
    QString current() const;
    QAbstractButton* button(const QString& value) const;
    // Shows a symbol before the segment's label, drawn in its text colour.
    void setSymbol(const QString& value, const QString& symbol);

signals:
    void picked(const QString& value);

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void pick(int index);
    void restyle();
    bool m_restyling = false;
    QList<std::pair<QString, QString>> m_values;
    QList<QString> m_symbols;  // per segment; empty for none
    QList<QToolButton*> m_buttons;
};
