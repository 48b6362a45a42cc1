#pragma once
#include <QString>
#include <QWidget>

// The program's one transient floating notice: a capsule near the top of the
// screen that takes no focus. A new notice closes the one shown.
class Notice : public QWidget {
    Q_OBJECT
public:
    static void show(const QString& text, double seconds);
    // The notice now shown, if any.
    static Notice* panel();

    QString text() const { return m_text; }
    // The capsule's size: the text padded 16 left and right, 10 above and below.
    static QSize fittingSize(const QString& text, const QFont& font);
    static QFont calloutFont();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    explicit Notice(const QString& text);
    QString m_text;
};
