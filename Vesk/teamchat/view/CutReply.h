#pragma once
#include "teamchat/TeamFlag.h"

#include <QWidget>

class MarkdownView;
class QLabel;
class LinkButton;

// A spoken reply the user cut off: the words heard, then "..."; the rest of
// the answer behind "Show the rest" when it says clearly more.
class CutReply : public QWidget {
    Q_OBJECT
public:
    // The heard words without ".,;:!? " at either end, followed by "...";
    // empty when nothing was heard.
    static QString heardText(const QString& heard);
    // Whether the answer says more than was heard: its trimmed length passes
    // the heard words' length by more than 8 characters.
    static bool showsRest(const QString& heard, const QString& rest);

    CutReply(const QString& heard, const QString& rest, const QString& time, QWidget* parent = nullptr);
    TeamFlag& open() { return m_open; }
    QLabel* heardLabel() const { return m_heard; }
    LinkButton* restButton() const { return m_button; }
    MarkdownView* restView() const { return m_rest; }

private:
    void follow(bool open);

    TeamFlag m_open;
    QLabel* m_heard;
    LinkButton* m_button;
    MarkdownView* m_rest;
};
