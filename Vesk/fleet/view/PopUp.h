#pragma once
#include "ui/Symbol.h"

#include <QAbstractButton>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>

class QMenu;

// A compact pop-up button: the current choice and a small up-down chevron,
// opening a menu of every option. Its face is as wide as the widest option
// label and every `sizedBy` text, so it keeps one width whatever is chosen.
class PopUp : public QAbstractButton {
    Q_OBJECT
public:
    using Option = std::pair<QString, QString>;  // id, label
    PopUp(QString value, QList<Option> options, std::function<QString(const QString&)> label, QStringList sizedBy,
          std::function<void(const QString&)> pick, QWidget* parent = nullptr);

    QString value() const { return m_value; }
    void setValue(const QString& value);
    // What the face shows: the label of the current value.
    QString shown() const { return m_label(m_value); }
    // The texts whose width the face reserves.
    QStringList reserved() const;
    bool hovered() const { return m_hover; }
    // The menu as it opens: one entry per option, in order.
    QMenu* menu() const { return m_menu; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void open();
    int textWidth() const;

    QString m_value;
    QList<Option> m_options;
    std::function<QString(const QString&)> m_label;
    QStringList m_sizedBy;
    std::function<void(const QString&)> m_pick;
    QMenu* m_menu;
    Symbol m_chevron;
    bool m_hover = false;
};
