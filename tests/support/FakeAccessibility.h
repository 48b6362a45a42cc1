#pragma once
#include "platform/Accessibility.h"

#include <QHash>
#include <QStringList>

// Stands in for other applications' accessibility trees for the life of the
// object: one application's window, built by the test node by node.
class FakeAccessibility final : public Accessibility {
public:
    struct Node {
        Role role = Role::other;
        std::optional<QString> value;
        std::optional<QPointF> position;
        QStringList children;
    };

    FakeAccessibility() { setForTesting(this); }
    ~FakeAccessibility() override { setForTesting(nullptr); }

    // The application `appId` shows the window `node` (nothing: no window).
    void showWindow(const QString& appId, const std::optional<QString>& node)
    {
        m_app = appId;
        m_window = node;
    }
    // Adds a node under `parent` (empty: none) and answers its name.
    QString add(const QString& parent, const Node& node, QString name = {})
    {
        if (name.isEmpty()) name = QStringLiteral("n%1").arg(m_nodes.size());
        m_nodes.insert(name, node);
        if (!parent.isEmpty()) m_nodes[parent].children << name;
        return name;
    }

    std::optional<Element> frontWindow(const QString& appId, int timeoutMs) override
    {
        asked << appId;
        lastTimeoutMs = timeoutMs;
        if (appId != m_app || !m_window) return std::nullopt;
        return element(*m_window);
    }
    Role role(const Element& e) override
    {
        ++looked;
        return m_nodes.value(e.path).role;
    }
    std::optional<QString> value(const Element& e) override { return m_nodes.value(e.path).value; }
    std::optional<QPointF> position(const Element& e) override { return m_nodes.value(e.path).position; }
    QList<Element> children(const Element& e) override
    {
        QList<Element> out;
        for (const QString& name : m_nodes.value(e.path).children) out << element(name);
        return out;
    }

    QStringList asked;      // the application ids asked for, in order
    int lastTimeoutMs = -1;
    int looked = 0;         // elements whose role was read

private:
    Element element(const QString& name) const { return {m_app, name}; }
    QString m_app;
    std::optional<QString> m_window;
    QHash<QString, Node> m_nodes;
};
