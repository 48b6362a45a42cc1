#pragma once
#include <QObject>
#include <QString>
#include <optional>

// The model and effort chosen on one inspector card and not saved yet. Each
// card has its own, so a choice never outlives the card that made it.
class ModelPick : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    const std::optional<QString>& model() const { return m_model; }
    const std::optional<QString>& effort() const { return m_effort; }
    void setModel(const std::optional<QString>& model);
    void setEffort(const std::optional<QString>& effort);

Q_SIGNALS:
    void changed();

private:
    std::optional<QString> m_model;
    std::optional<QString> m_effort;
};
