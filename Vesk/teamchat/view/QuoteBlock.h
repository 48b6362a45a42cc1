#pragma once
#include <QWidget>

// The message a user's message replies to or forwards: a white bar, the
// header ("Replying to Ann") and at most two lines of the quoted text, the
// second cut short with an ellipsis when the text runs on.
class QuoteBlock : public QWidget {
    Q_OBJECT
public:
    QuoteBlock(const QString& header, const QString& quote, QWidget* parent = nullptr);
    void set(const QString& header, const QString& quote);
    QString header() const { return m_header; }
    QString quote() const { return m_quote; }
    // The quoted text's lines at a width: at most two.
    QStringList lines(int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont headerFont() const;
    QFont quoteFont() const;

    QString m_header;
    QString m_quote;
};
