#pragma once
#include "voice/NamesModel.h"

#include <QList>
#include <QWidget>

class QLineEdit;
class QToolButton;
class QVBoxLayout;

// The "Names" section of the voice settings: one row per pronunciation pair,
// edited in place and saved at every change.
class NamesSection : public QWidget {
    Q_OBJECT
public:
    // `speechInstalled`: whether the speech model is there to play a name.
    explicit NamesSection(bool speechInstalled, QWidget* parent = nullptr);

    NamesModel& model() { return m_model; }
    void setSpeechInstalled(bool installed);

Q_SIGNALS:
    // "Play": the row's name as the whole list says it, for the speech process.
    void playRequested(const QString& text);

private:
    struct Row {
        QWidget* widget;
        QLineEdit* name;
        QLineEdit* say;
        QToolButton* play;
        QToolButton* remove;
    };
    Row makeRow();
    void sync();

    NamesModel m_model;
    bool m_installed;
    QWidget* m_list;
    QVBoxLayout* m_rowsLayout;
    QList<Row> m_rows;
};
