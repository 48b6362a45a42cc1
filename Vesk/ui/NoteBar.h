#pragma once
#include <QFrame>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class QLabel;

// A note across the top of a window about what keeps it from working (the engine
// missing, say), behind a warning triangle; hidden while there is none. It asks
// again each time its window is shown, so a fault mended meanwhile goes away.
class NoteBar : public QFrame {
    Q_OBJECT
public:
    using Note = std::function<std::optional<QString>()>;
    explicit NoteBar(Note note, QWidget* parent = nullptr);

    // Asks the note again.
    void refresh();
    QString text() const;  // empty while there is no note

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Note m_note;
    QLabel* m_icon;
    QLabel* m_text;
    QPointer<QWidget> m_watched;
};
