#pragma once
#include <QString>
#include <QStringList>
#include <QWidget>

class CommandsModel;
class QAbstractButton;
class QLabel;
class QLineEdit;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class Segments;
template <typename W, typename Key>
class KeyedRows;

// The commands window's content: the tab picker, Refresh and the search over
// the Claude app's menus, Claude Code's commands and its keys, each drawn from
// the model and updated in place.
class CommandsView : public QWidget {
    Q_OBJECT
public:
    explicit CommandsView(CommandsModel& model, QWidget* parent = nullptr);
    ~CommandsView() override;

    static constexpr QSize kMinimum{600, 420};
    QSize minimumSizeHint() const override { return kMinimum; }

    // The bodies of the three tabs.
    QWidget* appMenus() const { return m_appMenus; }
    QWidget* codeCommands() const { return m_codeCommands; }
    QWidget* codeKeys() const { return m_codeKeys; }
    Segments* tabs() const { return m_tabs; }
    QAbstractButton* refreshButton() const { return m_refresh; }
    QLineEdit* searchField() const { return m_search; }
    QLabel* hint() const { return m_hint; }
    QLabel* footnote(int tab) const;
    // The rows the selected tab shows, top to bottom: "§ <section>" for a heading,
    // else the row's texts.
    QStringList shownRows() const;
    // The row widget with this text on the selected tab, for a click.
    QWidget* rowNamed(const QString& text) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    static constexpr int kSearchWidth = 200;
    static constexpr int kSearchNarrowest = 120;
    struct List;
    void fitSearch();
    void showTab();
    void syncMenus();
    void syncCommands();
    void syncKeys();
    void syncRefresh();

    CommandsModel& m_model;
    Segments* m_tabs;
    QAbstractButton* m_refresh;
    QLineEdit* m_search;
    QStackedWidget* m_pages;
    QWidget* m_appMenus;
    QWidget* m_codeCommands;
    QWidget* m_codeKeys;
    QWidget* m_hintBox;
    QLabel* m_hint;
    QLabel* m_menusNote;
    QLabel* m_commandsNote;
    QLabel* m_keysNote;
    List* m_menuList;
    List* m_commandList;
    List* m_keyList;
};
