#pragma once
#include <QAbstractButton>
#include <QString>

// One tappable row of a profile's lists: a leading picture, a title over a
// detail line, and an optional trailing widget (a badge, a time, a chevron).
// The whole row takes the click.
class ProfileRow : public QAbstractButton {
    Q_OBJECT
public:
    struct Look {
        int titleSize = 14;
        int titleLines = 1;             // more than one: wraps, cut at that many
        bool detailAccent = false;      // the detail in the accent colour
        Qt::TextElideMode detailElide = Qt::ElideRight;
        bool alignTop = false;
        int spacing = 11;
    };

    ProfileRow(QWidget* leading, const QString& title, const QString& detail, QWidget* trailing, const Look& look,
               QWidget* parent = nullptr);

    QString title() const { return m_title; }
    QString detail() const { return m_detail; }
    QSize sizeHint() const override;

    // The small capsule of a badge ("lead", "owner").
    static QWidget* badge(const QString& text, QWidget* parent);
    // A caption in the secondary colour.
    static QWidget* caption(const QString& text, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_title;
    QString m_detail;
};
