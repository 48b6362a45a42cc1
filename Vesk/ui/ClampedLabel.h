#pragma once
#include <QLabel>
#include <QStringList>

// Word-wrapped plain text on at most `most` lines, the last one cut with an ellipsis.
// A wrapped QLabel held to that many lines' height centres what does not fit, so the
// first and last lines shown are cut through the middle.
class ClampedLabel : public QLabel {
public:
    explicit ClampedLabel(int most, const QString& text = {}, QWidget* parent = nullptr);

    void setFullText(const QString& text);
    QString fullText() const { return m_text; }

    // `text` broken into lines `width` wide with `font`, at most `most` of them.
    static QStringList clamp(const QString& text, const QFont& font, int width, int most);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QStringList linesAt(int width) const;
    void showLines();

    int m_most;
    QString m_text;
};
