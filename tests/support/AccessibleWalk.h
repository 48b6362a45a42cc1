#pragma once
#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

// What a screen reader reaches in a window, read through Qt's accessibility interface
// (what the desktop's accessibility bus is told): the window's tree walked from its
// root, item views' rows and cells included, each control a keyboard or a screen
// reader can reach with the name it is heard by.
namespace AccessibleWalk {

struct Control {
    QString role;  // "push button", "list item", …
    QString name;  // what it is heard as (a box by the label it is labelled by); empty when silent
    QString value; // what it holds, for a box or a field
    QString where; // the widget it belongs to, for a message
    bool focusable = false;
    bool widget = false;  // a widget of its own, not a row or cell of a view
};

// Every control shown in `window`: the focusable parts and everything a screen
// reader lists as a control (buttons, boxes, fields, links, list items, cells).
QList<Control> controls(QWidget* window);

// Whether a name says something in words: not empty, not a symbol's name such as
// "sparkles" or "leaf.fill".
bool inWords(const QString& name);

// One line for each control of `window` without a name in words, or a drop-down heard
// by its value rather than a name of its own, led by `where`.
QStringList silent(const QString& where, QWidget* window);

// One line for each name two controls of `window` that take the keyboard share.
QStringList shared(const QString& where, QWidget* window);

// The same, counted: "<unnamed> of <controls>".
QString count(QWidget* window);

}  // namespace AccessibleWalk
