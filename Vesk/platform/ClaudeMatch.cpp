/*
 * Turns a rule text into a list of kind and value pairs, then tests a window's class, program name
 * and title against them until one holds.
 */
#include "platform/ClaudeMatch.h"

#include "platform/AppInfo.h"

ClaudeMatch::ClaudeMatch(const QString& rules)
{
    for (const QString& rule : rules.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // Only the first "=" splits, so a value may hold more: "Title = a=b" becomes key "title"
        // with value "a=b".
        const qsizetype eq = rule.indexOf(QLatin1Char('='));
        if (eq < 0) continue;
        const QString key = rule.left(eq).trimmed().toLower();
        const QString value = rule.mid(eq + 1).trimmed();
        if (value.isEmpty()) continue;  // an empty rule would match every window
        if (key == QLatin1String("class")) m_rules.append({Kind::windowClass, value});
        else if (key == QLatin1String("exe")) m_rules.append({Kind::exe, value});
        else if (key == QLatin1String("title")) m_rules.append({Kind::title, value});
    }
}

ClaudeMatch ClaudeMatch::current()
{
    const QString env = qEnvironmentVariable("VESK_CLAUDE_APP");
    // A non-empty variable decides alone: if it yields no usable rule, the result matches nothing
    // rather than trying the next source.
    if (!env.isEmpty()) return ClaudeMatch(env);
    if (const auto set = AppInfo::text(QStringLiteral("ClaudeAppMatch")); set && !set->isEmpty()) return ClaudeMatch(*set);
    return ClaudeMatch(fallback);
}

bool ClaudeMatch::matches(const QString& windowClass, const QString& exe, const QString& title) const
{
    for (const Rule& rule : m_rules) {
        switch (rule.kind) {
        case Kind::windowClass:
            if (windowClass.compare(rule.value, Qt::CaseInsensitive) == 0) return true;
            break;
        case Kind::exe:
            if (exe.compare(rule.value, Qt::CaseInsensitive) == 0) return true;
            break;
        case Kind::title:
            // A title need only contain the value, while class and exe must equal it whole.
            if (title.contains(rule.value, Qt::CaseInsensitive)) return true;
            break;
        }
    }
    return false;
}
