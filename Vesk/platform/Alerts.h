#pragma once
#include "platform/Service.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QWindow;

// Alerts go through here so tests can see and answer them.
class Alerts : public Service<Alerts> {
public:
    struct Alert {
        QString message;
        QString informative;
        QStringList buttons;
        // The window the alert asks about: it stands over that one, whichever is active.
        QWindow* over = nullptr;
    };

    // A question answered with a line of text: the message, a text field of
    // the given size (in points) holding `text`, and the buttons in order, the
    // first the default one. The field has the focus from the start.
    struct TextQuestion {
        QString message;
        QString text;
        QStringList buttons;
        int fieldWidth = 260;
        int fieldHeight = 24;
    };
    struct TextAnswer {
        int button = -1;  // -1: dismissed without a button
        QString text;     // the field's text as it was left
    };

    // A question answered with two texts (a title and a description): two
    // fields of the given size, 8 points apart, the first with the focus.
    struct TextPairQuestion {
        QString message;
        QString first;
        QString firstPlaceholder;
        QString second;
        QString secondPlaceholder;
        QStringList buttons;
        int fieldWidth = 360;
        int fieldHeight = 24;
    };
    struct TextPairAnswer {
        int button = -1;  // -1: dismissed without a button
        QString first;    // the fields' texts as they were left
        QString second;
    };

    static std::unique_ptr<Alerts> makeNative();

    // Shows the alert and returns the index of the button chosen.
    virtual int show(const Alert& alert) = 0;
    // Shows the alert in a window of its own that blocks no other window, and
    // returns at once; `answered` gets the index of the button chosen (-1: closed
    // without one). A stand-in answers at once, as show() does.
    virtual void post(const Alert& alert, std::function<void(int button)> answered) { answered(show(alert)); }
    // Shows the question modally and returns the button chosen with the field's text.
    virtual TextAnswer ask(const TextQuestion& question) = 0;
    // The same with two fields; a service without them answers as dismissed.
    virtual TextPairAnswer askPair(const TextPairQuestion& question) { return {}; }
};
