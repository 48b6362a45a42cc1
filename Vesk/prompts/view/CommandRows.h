#pragma once
#include "prompts/CodeDoc.h"
#include "prompts/MenuCommand.h"

#include <QFont>
#include <QWidget>

class ClampedLabel;
class LinkButton;
class QLabel;

// The rows of the commands window's lists, each updated in place.
namespace CommandRows {

// The window's type sizes, relative to the widget's own font.
enum class Text { body, caption, caption2, mono, header };
QFont textFont(const QWidget* widget, Text text);
// Keeps a label's text in the secondary (or faint) colour, or the accent, through light and dark.
enum class Tone { primary, secondary, tertiary, accent };
void tone(QLabel* label, Tone tone);

// A section's heading.
class Header : public QWidget {
public:
    explicit Header(QWidget* parent = nullptr);
    void set(const QString& title);
    QString text() const;

private:
    QLabel* m_title;
};

// A Claude menu item: title, shortcut and Run.
class MenuRow : public QWidget {
public:
    explicit MenuRow(QWidget* parent = nullptr);
    void set(const MenuCommand& item);
    QString text() const;  // "title · keys"
    LinkButton* runButton() const { return m_run; }

private:
    MenuCommand m_item;
    QLabel* m_title;
    QLabel* m_keys;
    LinkButton* m_run;
};

// A Claude Code command: usage, what it does, its origin and Paste.
class CommandRow : public QWidget {
public:
    explicit CommandRow(QWidget* parent = nullptr);
    void set(const CodeCommand& command);
    QString text() const;
    LinkButton* pasteButton() const { return m_paste; }
    QLabel* kindLabel() const { return m_kind; }

private:
    CodeCommand m_command;
    QLabel* m_usage;
    ClampedLabel* m_what;
    QLabel* m_kind;
    LinkButton* m_paste;
};

// One row of the keys tab: the keys (faint when unbound), the description and "custom".
class KeyRow : public QWidget {
public:
    explicit KeyRow(QWidget* parent = nullptr);
    void set(const QString& keys, const QString& what, bool custom);
    QString text() const;
    QLabel* keysLabel() const { return m_keys; }

private:
    QLabel* m_keys;
    QLabel* m_what;
    QLabel* m_custom;
};

inline constexpr int kKeysColumn = 220;

}  // namespace CommandRows
