#pragma once
#include <QPlainTextEdit>
#include <QWidget>

class QLabel;

// A multi-line editor drawn without its own background, inset in a rounded
// fill of the text-background colour, with a placeholder over its top-left
// corner while it is empty that lets clicks through to the editor.
class EnhanceField : public QWidget {
    Q_OBJECT
public:
    struct Look {
        int inset = 6;
        qreal radius = 8;
        QPoint placeholderAt{11, 6};
        bool outline = false;  // a 1-point outline of the secondary colour at 25 %
    };
    EnhanceField(const QString& placeholder, const Look& look, QWidget* parent = nullptr);

    QPlainTextEdit* editor() const { return m_editor; }
    QLabel* placeholder() const { return m_placeholder; }
    // Sets the text unless the editor already holds it, so typing keeps its cursor.
    void setText(const QString& text);
    void setPlaceholder(const QString& text);

Q_SIGNALS:
    void edited(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    Look m_look;
    QPlainTextEdit* m_editor;
    QLabel* m_placeholder;
};
