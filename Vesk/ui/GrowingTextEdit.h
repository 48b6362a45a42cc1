#pragma once
#include <QPlainTextEdit>

// A multi-line text field that grows with its text between a least and a most
// number of lines, then scrolls.
class GrowingTextEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    GrowingTextEdit(int minLines, int maxLines, QWidget* parent = nullptr);

    // Sets the text only when it differs, so the cursor stays while typing.
    void setTextKeepingCursor(const QString& text);

private:
    void fit();
    int m_min;
    int m_max;
};
