/*
 * Reaches the message box by asynchronous accessibility reads, where each step runs in the answer
 * of the one before and hands the callback on. The handle in stored() ties the calls together:
 * focusPrompt() sets it, from the focused text area or through searchWindow(), findPrompt() and
 * focusFound(), and promptText() and composerSize() start from it through boxOf(). Calling
 * focusPrompt() first therefore makes later readings look at the box it settled on; with no box
 * stored they go by the keyboard focus.
 */
#include "paste/PasterPrompt.h"

#include "platform/AccessibilityNames.h"

#include <QStringList>

namespace PasterPrompt {

namespace {

const QString kTextArea = QStringLiteral("AXTextArea");
const QString kPrompt = QStringLiteral("Prompt");
const QString kChatMessages = QStringLiteral("Chat messages");

// Read and written on the main thread only.
std::optional<Accessibility::Handle>& stored()
{
    static std::optional<Accessibility::Handle> prompt;
    return prompt;
}

// Asks for the one element itself and nothing below it; `fields` adds what else to fetch, so a
// caller that needs only the handle or the role passes none.
Accessibility::Limits one(unsigned fields = 0)
{
    Accessibility::Limits limits;
    limits.elements = 1;
    limits.depth = 0;
    limits.fields = fields;
    return limits;
}

bool isTextArea(const Element& element)
{
    return AccessibilityNames::role(element) == kTextArea;
}

// The box to read: the one last found, else the focused element.
void boxOf(qint64 pid, unsigned fields, std::function<void(const std::optional<Element>&)> done)
{
    Accessibility& access = Accessibility::shared();
    if (const auto prompt = stored()) {
        // A stored box that no longer answers gives no element; the focused one is not tried in
        // its place.
        access.read(*prompt, one(fields), [done = std::move(done)](const Accessibility::Snapshot& s) {
            done(s.isEmpty() ? std::nullopt : std::optional<Element>(s.start()));
        });
        return;
    }
    access.read(pid, Accessibility::Start::focused, one(fields), [done = std::move(done)](const Accessibility::Snapshot& s) {
        done(s.isEmpty() ? std::nullopt : std::optional<Element>(s.start()));
    });
}

void focusFound(const Element& found, std::function<void(const QString&)> done)
{
    // Kept before the focus is tried, so promptText() and composerSize() look at this box even
    // when focusing it fails.
    stored() = found.handle;
    Accessibility::shared().setFocus(found.handle, Accessibility::kDefaultTimeoutMs, [done = std::move(done)](bool ok) {
        done(ok ? QStringLiteral("found and focused") : QStringLiteral("found, could not focus"));
    });
}

// Reads the active window's element alone; its handle is the root of findPrompt()'s walk.
void searchWindow(qint64 pid, std::function<void(const QString&)> done)
{
    Accessibility::shared().read(pid, Accessibility::Start::activeWindow, one(),
                                 [done = std::move(done)](const Accessibility::Snapshot& window) mutable {
                                     if (window.isEmpty()) {
                                         done(QStringLiteral("no window"));
                                         return;
                                     }
                                     findPrompt(window.start().handle,
                                                [done = std::move(done)](const std::optional<Element>& found) mutable {
                                                    if (!found) done(QStringLiteral("not found, pasting anyway"));
                                                    else focusFound(*found, std::move(done));
                                                });
                                 });
}

}  // namespace

void focusedElement(qint64 pid, std::function<void(const std::optional<Element>&)> done)
{
    Accessibility::shared().read(pid, Accessibility::Start::focused, one(Accessibility::fieldText),
                                 [done = std::move(done)](const Accessibility::Snapshot& s) {
                                     done(s.isEmpty() ? std::nullopt : std::optional<Element>(s.start()));
                                 });
}

QString describe(const std::optional<Element>& element)
{
    if (!element) return QStringLiteral("nothing");
    // This desktop has no subroles: role and description.
    QStringList kept;
    for (const QString& word : {AccessibilityNames::role(*element), AccessibilityNames::description(*element)})
        if (!word.isEmpty()) kept << word.left(kDescribeChars);
    return kept.join(QStringLiteral(" / "));
}

void findPrompt(const Accessibility::Handle& window, std::function<void(const std::optional<Element>&)> done)
{
    Accessibility::Limits limits;
    limits.elements = kSearchBudget;
    // Staying out of the conversation keeps its text areas from being taken for the box and leaves
    // the budget to the rest of the window.
    limits.enter = [](const Element& e) { return AccessibilityNames::description(e) != kChatMessages; };
    Accessibility::shared().read(window, limits, [done = std::move(done)](const Accessibility::Snapshot& s) {
        // The snapshot is in the search's order: breadth first, the budget's worth.
        std::optional<Element> standBy;
        for (const Element& e : s.elements) {
            if (!isTextArea(e)) continue;
            if (AccessibilityNames::description(e) == kPrompt) {
                done(e);
                return;
            }
            // Only the first text area stands by: with areas described "Search", "Notes" and
            // "Prompt" the last is answered, and without "Prompt" it is "Search".
            if (!standBy) standBy = e;
        }
        done(standBy);
    });
}

// Goes from the least work to the most: a focused text area is taken as it is, then the stored box
// is checked and focused, and only then is the window walked.
void focusPrompt(qint64 pid, std::function<void(const QString&)> done)
{
    focusedElement(pid, [pid, done = std::move(done)](const std::optional<Element>& focused) mutable {
        // Any text area with the focus will do.
        if (focused && isTextArea(*focused)) {
            // This replaces an earlier box, whatever the area's description, so later readings
            // follow the area in use.
            stored() = focused->handle;
            done(QStringLiteral("already focused"));
            return;
        }
        const auto prompt = stored();
        if (!prompt) {
            searchWindow(pid, std::move(done));
            return;
        }
        Accessibility::shared().read(*prompt, one(), [pid, prompt, done = std::move(done)](const Accessibility::Snapshot& s) mutable {
            // A box of a closed window answers nothing: search again.
            if (s.isEmpty() || !isTextArea(s.start())) {
                searchWindow(pid, std::move(done));
                return;
            }
            Accessibility::shared().setFocus(*prompt, Accessibility::kDefaultTimeoutMs,
                                             [pid, done = std::move(done)](bool ok) mutable {
                                                 // A refused focus is not final: the answer then
                                                 // comes from the search, which may settle on another
                                                 // box.
                                                 if (ok) done(QStringLiteral("focus restored"));
                                                 else searchWindow(pid, std::move(done));
                                             });
        });
    });
}

// No text is answered both when there is no box and when the box has no value, which differs from
// an empty string; wordsLanded() in PasterSend relies on the difference.
void promptText(qint64 pid, std::function<void(const std::optional<QString>&)> done)
{
    boxOf(pid, Accessibility::fieldText, [done = std::move(done)](const std::optional<Element>& box) {
        done(box ? AccessibilityNames::value(*box) : std::nullopt);
    });
}

// Climbs from the box to an ancestor around it, then counts the elements from there down. Callers
// compare two counts: 40 before a paste and 43 after it tells PasterSend that something was added.
void composerSize(qint64 pid, std::function<void(std::optional<int>)> done)
{
    boxOf(pid, 0, [done = std::move(done)](const std::optional<Element>& box) mutable {
        if (!box) {
            done(std::nullopt);
            return;
        }
        Accessibility& access = Accessibility::shared();
        access.ancestors(box->handle, kComposerLevels, Accessibility::kDefaultTimeoutMs,
                         [done = std::move(done)](const Accessibility::Snapshot& up) mutable {
                             if (up.isEmpty()) {
                                 done(std::nullopt);
                                 return;
                             }
                             // The third ancestor, or where the climb stopped.
                             Accessibility::Limits limits;
                             // The count stops at this limit, so a composer already at 3000 reads
                             // the same after a paste.
                             limits.elements = kComposerMost;
                             Accessibility::shared().read(up.elements.last().handle, limits,
                                                          [done = std::move(done)](const Accessibility::Snapshot& s) {
                                                              if (s.isEmpty()) done(std::nullopt);
                                                              else done(int(s.elements.size()));
                                                          });
                         });
    });
}

std::optional<Accessibility::Handle> lastPrompt()
{
    return stored();
}

void forgetPromptForTesting()
{
    stored().reset();
}

}  // namespace PasterPrompt
