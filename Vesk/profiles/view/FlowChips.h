#pragma once
#include "profiles/AddMembers.h"

#include <QList>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

class QLineEdit;
class QMenu;
class QToolButton;

// A line of removable name chips followed by a search field, wrapped by
// ChipLayout over as many rows as needed. It keeps no data of its own: the
// caller hands in the chips, the search text and the highlighted chip, and
// hears of every change through the actions.
class FlowChips : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal spacing = 6;
    static constexpr int minSearchWidth = 140;

    struct Actions {
        std::function<void(const QString& id)> remove;
        std::function<void(const QString& text)> search;
        std::function<void(const std::optional<QString>& id)> picked;
        std::function<void()> submit;
        std::function<void(const QString& id)> card;  // none: no "Show Card"
        std::function<void(bool typing)> focusChanged;
    };
    // A chip's menu entries, in order.
    static QStringList menuEntries(bool withCard);

    FlowChips(Actions actions, QWidget* parent = nullptr);

    // Brings the chips, the search text and the highlight up to date; chips are
    // kept by id, so an open menu or the field's focus survives.
    void setContent(const QList<AddMembers::Chip>& items, const QString& search, const std::optional<QString>& picked,
              const QString& placeholder);

    QLineEdit* field() const { return m_field; }
    QList<QToolButton*> chipButtons() const;
    // A chip's menu as it would open.
    QMenu* menuFor(const QString& id);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QList<QWidget*> ordered() const;
    QList<QSizeF> sizes() const;
    void place();

    Actions m_actions;
    QList<std::pair<QString, QToolButton*>> m_chips;
    QLineEdit* m_field;
    std::optional<QString> m_picked;
    bool m_updating = false;
};
