#pragma once
#include "platform/Clipboard.h"

#include <QObject>
#include <memory>

class X11Connection;
#include <xcb/xcb.h>

// The CLIPBOARD selection of an X server, on the shared X11 connection: what we
// put there is served from memory to whoever asks; what another program holds is
// asked for with a bounded wait. XFixes tells of every change of owner, which
// moves the counter.
class X11Clipboard final : public QObject, public Clipboard {
    Q_OBJECT
public:
    // `waitMs` bounds each answer of another program.
    X11Clipboard(std::shared_ptr<X11Connection> x11, int waitMs = 1000);
    ~X11Clipboard() override;

    void setText(const QString& text) override;
    QString text() const override;
    void setContent(const Content& content) override;
    Content save() override;
    qint64 changeCount() const override;
    std::optional<qint64> readsByOthers() override;

    bool owning() const { return m_owning; }

private:
    void xEvent(const xcb_generic_event_t* event);
    void answer(const xcb_generic_event_t* event);
    // Asks the owner for one target; nothing when it does not answer in time.
    std::optional<QByteArray> convert(quint32 target, qint64 deadlineMs) const;
    Content read(bool textOnly) const;

    std::shared_ptr<X11Connection> m_x11;
    int m_waitMs;
    quint32 m_window = 0;
    quint32 m_clipboard = 0;
    quint8 m_xfixesEvent = 0;
    Content m_content;  // what we hold while we own the selection
    bool m_owning = false;
    qint64 m_count = 0;
    qint64 m_reads = 0;              // by other programs
    mutable bool m_reading = false;  // our own read is under way
};
