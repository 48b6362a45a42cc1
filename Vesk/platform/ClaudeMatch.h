#pragma once
#include <QList>
#include <QString>

// Which windows belong to the chat app the paster and the expander work with:
// rules separated by ";", each "class=" (the window's WM_CLASS), "exe=" (the
// name of the program file) or "title=" (text the window title contains), compared
// without case. From VESK_CLAUDE_APP, else ClaudeAppMatch in the program's
// properties, else "class=Claude;exe=claude-desktop".
class ClaudeMatch {
public:
    // The id such a window's app is known by, as the callers ask for it.
    static inline const QString appId = QStringLiteral("com.anthropic.claudefordesktop");
    static inline const QString fallback = QStringLiteral("class=Claude;exe=claude-desktop");

    explicit ClaudeMatch(const QString& rules);
    // The rules this session uses.
    static ClaudeMatch current();

    // Whether a window with this class, program name and title is the app's. Any rule that holds is enough.
    bool matches(const QString& windowClass, const QString& exe, const QString& title) const;
    bool empty() const { return m_rules.isEmpty(); }

private:
    enum class Kind { windowClass, exe, title };
    struct Rule {
        Kind kind;
        QString value;
    };
    QList<Rule> m_rules;
};
