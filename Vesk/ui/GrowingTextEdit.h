#pragma once
#include <QPlainTextEdit>

// A multi-line text field that grows with its text between a least and a most
// number of lines, then scrolls. Lines are the ones shown: a long line that
// wraps counts as many, at the field's width and font of the moment.
class GrowingTextEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    GrowingTextEdit(int minLines, int maxLines, QWidget* parent = nullptr);

    // Sets the text only when it differs, so the cursor stays while typing.
    void setTextKeepingCursor(const QString& text);
    // The lines the text takes at the field's width now.
    int shownLines() const;

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fit();
    int m_min;
    int m_max;
};
