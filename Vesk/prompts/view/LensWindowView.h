#pragma once
#include <QSize>
#include <QStringList>
#include <QWidget>

class LensEditor;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class QToolButton;

// The Lenses window's content: the sets with their switches and counts, the
// lenses of the current set with a search field, and the editor form. A thin
// view over the editor: every change there draws it again from the store.
class LensWindowView : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize kMinimum{860, 480};

    explicit LensWindowView(LensEditor& editor, QWidget* parent = nullptr);

    // Reads the store afresh and updates every control in place.
    void refresh();

    // For tests: the controls, by what they show.
    QListWidget* setList() const { return m_sets; }
    QTableWidget* table() const { return m_table; }
    QLabel* emptyLine() const { return m_empty; }
    QLabel* clashLine() const { return m_clash; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* deleteButton() const { return m_delete; }
    QPushButton* restartButton() const { return m_restart; }
    QToolButton* useButton() const { return m_use; }
    QLabel* builtInHint() const { return m_builtIn; }
    QLabel* typeHint() const { return m_typeHint; }
    QLineEdit* abbrevField() const { return m_abbrev; }
    QLineEdit* nameField() const { return m_name; }
    QLineEdit* newSetField() const { return m_newSet; }
    QToolButton* newSetButton() const { return m_makeSet; }
    QToolButton* newLensButton() const { return m_newLens; }
    bool showsForm() const;
    QCheckBox* setSwitch(int row) const;

protected:
    void changeEvent(QEvent* event) override;

private:
    QWidget* makeSets();
    QWidget* makeList();
    QWidget* makeEditor();
    void fillSets();
    void fillTable();
    void fillForm();
    void follow();

    LensEditor& m_ed;
    bool m_filling = false;
    QStringList m_setsShown;   // what the sets column and the table were last filled with
    QStringList m_tableShown;
    QListWidget* m_sets = nullptr;
    QLineEdit* m_newSet = nullptr;
    QToolButton* m_makeSet = nullptr;
    QLabel* m_setTitle = nullptr;
    QToolButton* m_newLens = nullptr;
    QLineEdit* m_search = nullptr;
    QTableWidget* m_table = nullptr;
    QLabel* m_empty = nullptr;
    QStackedWidget* m_stack = nullptr;
    QLineEdit* m_abbrev = nullptr;
    QLabel* m_clash = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_summary = nullptr;
    QPlainTextEdit* m_body = nullptr;
    QPushButton* m_restart = nullptr;
    QLabel* m_builtIn = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_delete = nullptr;
    QToolButton* m_use = nullptr;
    QLabel* m_typeHint = nullptr;
    QList<QWidget*> m_tinted;
};
