#pragma once
#include <QWidget>

class QLabel;
class QVBoxLayout;

// One section of a grouped form: a header, a rounded card of rows split by
// hairlines, and an optional footer in the secondary style.
class FormSection : public QWidget {
    Q_OBJECT
public:
    explicit FormSection(const QString& header, QWidget* parent = nullptr);

    void addRow(QWidget* row);
    void setHeader(const QString& text);  // empty: none
    void setFooter(const QString& text);  // empty: none
    QLabel* footer() const { return m_footer; }

    // A row of a label and a control filling the rest.
    static QWidget* labelled(const QString& label, QWidget* control, QWidget* parent = nullptr);

private:
    QLabel* m_header;
    QWidget* m_card;
    QVBoxLayout* m_rows;
    QLabel* m_footer;
};
