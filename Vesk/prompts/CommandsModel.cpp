/*
 * Gathers commands for Claude and Claude Code from two separate sources. readMenus() takes an
 * accessibility snapshot of Claude's menu bar, and Walk flattens it into leaf commands that carry
 * a path, a shortcut and the element handle run() later presses. The other half asks the engine
 * for a document through vesk(), which applyDoc() decodes and stores. Both answers arrive in
 * callbacks, so a QPointer, and for menus the m_reads counter too, decides whether an answer may
 * still touch the model. Scheduled presses are held in Presses, outside any model.
 */
#include "prompts/CommandsModel.h"

#include "agents/EngineRead.h"
#include "base/Log.h"
#include "base/Owner.h"
#include "platform/AccessibilityNames.h"
#include "platform/AppRegistry.h"
#include "platform/ClaudeMatch.h"
#include "platform/ModifierFlags.h"

#include <QKeySequence>
#include <QPointer>
#include <map>
#include <memory>

namespace {

using Element = Accessibility::Element;
using Snapshot = Accessibility::Snapshot;

const QString kMenuRole = QStringLiteral("AXMenu");
const QString kMenuBarRole = QStringLiteral("AXMenuBar");
const QString kSeparator = QStringLiteral(" \u203A ");

// Presses waiting for Claude to come forward. They outlive the model that asked
// (a fresh one per press by title) and go with the process's other objects.
struct Presses {
    Later::Schedule schedule = Later::mainQueue();
    // Owns what the schedule returns, keyed by a fresh id, so two presses asked for within the
    // same wait stand side by side instead of one replacing the other.
    std::map<quint64, std::unique_ptr<QObject>> pending;
    quint64 next = 0;

    static Presses& shared()
    {
        return Owner::current().get<Presses>([] { return new Presses; });
    }
    void after(int ms, std::function<void()> work)
    {
        const quint64 id = ++next;
        pending[id] = schedule(ms, [this, id, work = std::move(work)] {
            work();
            pending.erase(id);
        });
    }
};

std::optional<AppRegistry::App> findClaude()
{
    return AppRegistry::shared().find(ClaudeMatch::appId);
}

// A value of another type gives an empty text and is not converted, so a number can't pass for a
// title or a role.
QString textOf(const QVariant& v)
{
    return v.typeId() == QMetaType::QString ? v.toString() : QString();
}

// Only integer types count: a bool, a double or a string gives nothing, which lets keys() tell a
// missing value from a real 0.
std::optional<int> integerOf(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: return v.toInt();
    default: return std::nullopt;
    }
}

// The keys of the menu glyphs a shortcut may show instead of a character.
Qt::Key keyOfGlyph(int glyph)
{
    switch (glyph) {
    case 2: return Qt::Key_Tab;
    case 4:
    case 11: return Qt::Key_Return;
    case 9: return Qt::Key_Space;
    case 23: return Qt::Key_Backspace;
    case 27: return Qt::Key_Escape;
    case 100: return Qt::Key_Left;
    case 101: return Qt::Key_Right;
    case 104: return Qt::Key_Up;
    case 106: return Qt::Key_Down;
    default: return Qt::Key_unknown;
    }
}

// One walk over a menu bar's snapshot.
class Walk {
public:
    // Keeps references only, so the snapshot and the attribute function must outlive the walk.
    // readMenus() uses the walk within one expression, where the temporary function made from
    // `attribute` is still alive.
    Walk(const Snapshot& s, const CommandsModel::Attr& attr) : m_s(s), m_attr(attr) {}

    QList<MenuCommand> bar()
    {
        // The leading system items of the bar are skipped. A bar with no more items than that
        // leaves an empty list and so no commands.
        const QList<int> items = m_s.start().children.mid(AccessibilityNames::kSystemMenuItems);
        for (int item : items) level(item, textOf(m_attr(at(item), QStringLiteral("AXTitle"))));
        return m_out;
    }

private:
    const Element& at(int i) const { return m_s.elements[i]; }
    bool isMenu(int i) const { return textOf(m_attr(at(i), QStringLiteral("AXRole"))) == kMenuRole; }

    // One menu level: a menu element stands for its items.
    void level(int element, const QString& path)
    {
        // Menu elements are opened up in place: if "File" holds one menu with "New" and "Open",
        // both become items here and their path stays "File".
        QList<int> items;
        for (int child : at(element).children) {
            if (isMenu(child)) items << at(child).children;
            else items << child;
        }
        for (int item : items) {
            const QVariant titleValue = m_attr(at(item), QStringLiteral("AXTitle"));
            const QString title = textOf(titleValue);
            // An untitled item is dropped together with anything below it.
            if (title.isEmpty()) continue;
            // The first menu among the children makes the item a submenu; any further menu child
            // is not looked at.
            std::optional<int> submenu;
            for (int child : at(item).children) {
                if (isMenu(child)) {
                    submenu = child;
                    break;
                }
            }
            if (submenu) {
                // The title joins the path, so items below "Open Recent" in "File" get "File ›
                // Open Recent". A submenu is not listed itself and its title is not held against
                // the risky words; only its leaves are. "Services" is left out with all its items.
                if (title != QLatin1String("Services")) level(*submenu, path + kSeparator + title);
                continue;
            }
            if (isRisky(title)) continue;
            MenuCommand c;
            // Ids are made anew on each walk, so an id kept from an earlier read matches nothing
            // in the new list.
            c.id = QUuid::createUuid();
            c.menu = path;
            c.title = title;
            c.keys = CommandsModel::keys(at(item), m_attr);
            c.element = at(item).handle;
            const QVariant enabled = m_attr(at(item), QStringLiteral("AXEnabled"));
            // Only an explicit false disables the command; an item that doesn't tell its state
            // counts as enabled.
            c.enabled = enabled.typeId() != QMetaType::Bool || enabled.toBool();
            m_out << c;
        }
    }

    static bool isRisky(const QString& title)
    {
        // The words match anywhere in the title, not as whole words: "Hide Sidebar" is dropped,
        // and so would "Undelete" be, since it contains "delete".
        for (const QString& word : CommandsModel::risky())
            if (title.contains(word, Qt::CaseInsensitive)) return true;
        return false;
    }

    const Snapshot& m_s;
    const CommandsModel::Attr& m_attr;
    QList<MenuCommand> m_out;
};

}  // namespace

CommandsModel::CommandsModel(QObject* parent) : QObject(parent) {}

const QStringList& CommandsModel::risky()
{
    static const QStringList words{QStringLiteral("Quit"), QStringLiteral("Log Out"), QStringLiteral("Sign Out"),
                                   QStringLiteral("Delete"), QStringLiteral("Hide")};
    return words;
}

void CommandsModel::setSearch(const QString& search)
{
    if (search == m_search) return;
    m_search = search;
    Q_EMIT searchChanged();
}

void CommandsModel::setTab(int tab)
{
    if (tab == m_tab) return;
    m_tab = tab;
    Q_EMIT tabChanged();
}

void CommandsModel::setMenus(const QList<MenuCommand>& menus)
{
    m_menus = menus;  // every read gives new ids: always a change
    Q_EMIT menusChanged();
}

void CommandsModel::setClaudeRunning(bool running)
{
    // Shares menusChanged with the list, so a listener has to look at both values when it fires.
    if (running == m_claudeRunning) return;
    m_claudeRunning = running;
    Q_EMIT menusChanged();
}

void CommandsModel::readMenus(std::function<void()> done)
{
    // Counted before Claude is looked up, so that a read still under way is outdated even when
    // Claude turns out to be gone. Otherwise its late answer could refill the list emptied below.
    const quint64 read = ++m_reads;
    const auto claude = findClaude();
    if (!claude) {
        setClaudeRunning(false);
        // setMenus() signals on every call, so an already empty list is left alone here.
        if (!m_menus.isEmpty()) setMenus({});
        if (done) done();
        return;
    }
    setClaudeRunning(true);
    Accessibility::Limits limits;
    limits.fields = Accessibility::fieldActions;  // the key bindings
    const QPointer<CommandsModel> self(this);
    Accessibility::shared().read(claude->pid, Accessibility::Start::menuBar, limits,
                                 [self, read, done = std::move(done)](const Snapshot& bar) {
                                     // No bar (no permission, no answer): the list stays.
                                     if (self && read == self->m_reads && !bar.isEmpty()
                                         && attribute(bar.start(), QStringLiteral("AXRole")) == kMenuBarRole)
                                         self->setMenus(Walk(bar, attribute).bar());
                                     // Runs for dropped answers too, even when the model is gone,
                                     // so `done` can't take it as proof that `menus` changed. When
                                     // the list is replaced, that happens before this call.
                                     if (done) done();
                                 });
}

void CommandsModel::run(const MenuCommand& item)
{
    // Claude is looked up again because it may have quit since the menus were read. The press is
    // scheduled either way; if it doesn't work, that shows only in the log.
    if (const auto claude = findClaude()) AppRegistry::shared().activate(*claude);
    // The command is captured by value, so the list it came from may be replaced or destroyed
    // during the wait.
    Presses::shared().after(kPressDelayMs, [item] {
        Accessibility::shared().press(item.element, Accessibility::kDefaultTimeoutMs, [item](bool ok) {
            Log::line(QStringLiteral("claude menu ") + item.menu + kSeparator + item.title + QStringLiteral(": ")
                      + (ok ? QStringLiteral("ran") : QStringLiteral("failed")));
        });
    });
}

void CommandsModel::run(const QString& title, std::function<void(bool)> done)
{
    // The callback below shares ownership of this model. readMenus() itself holds only a QPointer,
    // so without that share the model would die on return and the answer would be dropped.
    auto model = std::make_shared<CommandsModel>();
    model->readMenus([model, title, done = std::move(done)] {
        const MenuCommand* found = nullptr;
        // The comparison is exact and case-sensitive, and with the same title in two menus the
        // first in bar order wins. Items that the walk left out, such as risky ones, can't be
        // found here and are reported as missing.
        for (const MenuCommand& c : model->menus()) {
            if (c.title == title) {
                found = &c;
                break;
            }
        }
        bool pressed = false;
        if (!found) {
            Log::line(QStringLiteral("claude menu: no \"") + title + QStringLiteral("\" (is Claude open?)"));
        } else if (!found->enabled) {
            Log::line(QStringLiteral("claude menu: \"") + title + QStringLiteral("\" is greyed out in Claude"));
        } else {
            run(*found);
            pressed = true;
        }
        // The press itself is still waiting at this point, so true says nothing about its outcome.
        if (done) done(pressed);
    });
}

QVariant CommandsModel::attribute(const Accessibility::Element& element, const QString& name)
{
    if (name == QLatin1String("AXTitle")) return AccessibilityNames::title(element);
    if (name == QLatin1String("AXRole")) return AccessibilityNames::role(element);
    if (name == QLatin1String("AXEnabled")) return AccessibilityNames::enabled(element);
    // The remaining names all come from the key binding, which is parsed only after the cheaper
    // names are ruled out. An item without a usable binding gives an invalid value for each of
    // them.
    const auto key = AccessibilityNames::menuKey(element.keyBinding);
    if (!key) return {};
    if (name == QLatin1String("AXMenuItemCmdChar")) return key->cmdChar;
    if (name == QLatin1String("AXMenuItemCmdGlyph")) return key->cmdGlyph;
    if (name == QLatin1String("AXMenuItemCmdModifiers")) return key->cmdModifiers;
    return {};
}

QString CommandsModel::keys(const Accessibility::Element& item, const Attr& attr)
{
    const QString character = textOf(attr(item, QStringLiteral("AXMenuItemCmdChar")));
    const int glyph = integerOf(attr(item, QStringLiteral("AXMenuItemCmdGlyph"))).value_or(0);
    // Modifier bits alone make no shortcut; there must be a character or a glyph other than 0.
    if (character.isEmpty() && glyph == 0) return {};

    // The menu's modifier bits: 1 Shift, 2 Option, 4 Control, 8 set when Command is not held.
    quint64 flags = ModifierFlags::command;
    // Without a modifier value Command alone is assumed, the same as for bits 0. Bits 9 (8 + 1)
    // give Shift alone, bits 12 (8 + 4) Control alone, and bits 8 no modifier at all.
    if (const auto bits = integerOf(attr(item, QStringLiteral("AXMenuItemCmdModifiers")))) {
        flags = 0;
        if (*bits & 4) flags |= ModifierFlags::control;
        if (*bits & 2) flags |= ModifierFlags::option;
        if (*bits & 1) flags |= ModifierFlags::shift;
        if (!(*bits & 8)) flags |= ModifierFlags::command;
    }
    const Qt::KeyboardModifiers modifiers = ModifierFlags::toKeys(flags);
    const QString held = flags ? ModifierFlags::label(flags) : QString();

    Qt::Key key = Qt::Key_unknown;
    if (!character.isEmpty()) {
        // Upper case first, so "n" and "N" lead to the same key. A character takes precedence over
        // a glyph when the item has both.
        const QString upper = character.toUpper();
        const QKeySequence typed = QKeySequence::fromString(upper, QKeySequence::PortableText);
        // Accepts the text only if Qt reads it as one plain key; anything that parses to several
        // keys or brings its own modifiers goes to the fallback, which joins the modifier label
        // and the character by hand.
        if (typed.count() == 1 && !typed[0].keyboardModifiers() && typed[0].key() != Qt::Key_unknown)
            key = typed[0].key();
        // A character Qt has no key for is written as it is.
        else
            return held.isEmpty() ? upper : held + QLatin1Char('+') + upper;
    } else {
        key = keyOfGlyph(glyph);
        // For a glyph missing from the table only the modifier label remains, which is empty when
        // no modifier is held.
        if (key == Qt::Key_unknown) return held;
    }
    return QKeySequence(QKeyCombination(modifiers, key)).toString(QKeySequence::PortableText);
}

void CommandsModel::setPressScheduleForTesting(Later::Schedule schedule)
{
    // An empty schedule brings the main queue back, so a test can undo its own clock by passing
    // {}.
    Presses::shared().schedule = schedule ? std::move(schedule) : Later::mainQueue();
}

// The Claude Code half of the commands model: the engine's `commands` document.
void CommandsModel::vesk(const QStringList& args, std::function<void(const std::optional<QByteArray>&)> done)
{
    EngineRead::Options options;
    options.logFailure = false;  // a start that fails ends with nothing, unlogged
    options.json = false;        // a document that does not decode changes nothing, unlogged
    const QPointer<CommandsModel> self(this);
    // Every call ends with an answer, also without an engine root or when the
    // engine cannot start, so a refresh under way always ends.
    EngineRead::run(args, [self, args, done = std::move(done)](const EngineRead::Answer& answer) {
        // Must come before any call of `done`: the callbacks of loadDoc() and refreshFromDocs()
        // capture a bare `this`, which is valid only while the model lives.
        if (!self) return;
        if (answer.ran && answer.exitCode == 0) {
            done(answer.out);
            return;
        }
        // Only a run that started and then ended with another status is logged; one that never
        // started answers with nothing, silently.
        if (answer.ran) Log::line(QStringLiteral("vesk ") + args.join(QLatin1Char(' ')) + QStringLiteral(" failed"));
        done(std::nullopt);
    }, options);
}

void CommandsModel::loadDoc()
{
    vesk({QStringLiteral("commands")}, [this](const std::optional<QByteArray>& bytes) { applyDoc(bytes); });
}

void CommandsModel::applyDoc(const std::optional<QByteArray>& bytes)
{
    if (!bytes) return;
    // Decoded in full before the first field is touched, so the lists and the note change
    // together, under one signal.
    const auto doc = CodeDoc::decode(*bytes);
    if (!doc) return;
    m_code = doc->commands;
    m_actions = doc->actions;
    m_quick = doc->quick;
    m_docNote = doc->note();
    Q_EMIT docChanged();
}

void CommandsModel::refreshFromDocs()
{
    setRefreshing(true);
    vesk({QStringLiteral("commands"), QStringLiteral("refresh")}, [this](const std::optional<QByteArray>&) {
        // The refresh's own result is ignored: the load follows even after a failure and shows
        // what the engine has by then. `refreshing` ends before that load answers, so docChanged
        // comes later than refreshingChanged.
        setRefreshing(false);
        loadDoc();
    });
}

void CommandsModel::setRefreshing(bool refreshing)
{
    if (refreshing == m_refreshing) return;
    m_refreshing = refreshing;
    Q_EMIT refreshingChanged();
}
