#pragma once
#include <QColor>
#include <QSizeF>
#include <QString>
#include <QWidget>

class AssistantName;

// A labelled box of an org chart: the chief of staff, a lead or a member. Set
// anew in place when the store publishes, so an open pop-over keeps its anchor.
class OrgBox : public QWidget {
    Q_OBJECT
public:
    struct Look {
        QString title;  // also the hover help, unless the box has help of its own
        QString subtitle;
        QColor tint;    // the outline when not focused
        bool focused = false;
        QColor fill;    // drawn faint
        bool operator==(const Look&) const = default;
    };

    // A renamable box shows the assistant's live name in place of its title.
    OrgBox(QSizeF size, bool renamable, QWidget* parent = nullptr);

    void set(const Look& look);
    const Look& look() const { return m_look; }
    bool renamable() const { return m_name != nullptr; }
    // Help that replaces the title as hover help.
    void setHelp(const QString& help);
    // The main line as drawn: at most two lines, the second cut.
    QStringList shownTitle() const;

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Look m_look;
    QString m_help;
    AssistantName* m_name = nullptr;
};
