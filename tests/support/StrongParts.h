#pragma once
#include <QSet>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <functional>

// The loops of a graph: each strongly connected set of more than one node (Tarjan),
// its names sorted, the sets in the order they close.
template <typename Graph>
QList<QStringList> strongParts(const Graph& graph)
{
    QHash<QString, int> index, low;
    QStringList stack;
    QSet<QString> onStack;
    QList<QStringList> out;
    int counter = 0;
    std::function<void(const QString&)> visit = [&](const QString& v) {
        index[v] = low[v] = counter++;
        stack << v;
        onStack.insert(v);
        for (const QString& w : graph.value(v)) {
            if (!index.contains(w)) {
                visit(w);
                low[v] = std::min(low[v], low[w]);
            } else if (onStack.contains(w)) {
                low[v] = std::min(low[v], index[w]);
            }
        }
        if (low[v] != index[v]) return;
        QStringList part;
        QString w;
        do {
            w = stack.takeLast();
            onStack.remove(w);
            part << w;
        } while (w != v);
        if (part.size() < 2) return;
        part.sort();
        out << part;
    };
    QStringList nodes = graph.keys();
    nodes.sort();
    for (const QString& n : std::as_const(nodes))
        if (!index.contains(n)) visit(n);
    return out;
}
