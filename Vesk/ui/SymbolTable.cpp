/*
 * Maps symbol names to what they can be drawn from: a list of theme icon names, a function that
 * builds an outline, or both. The data sits in one constant list that is built on first use and
 * then shared by all callers. A lookup walks that list from the top and hands out a pointer into
 * it, or null for a name it doesn't hold. Nothing is drawn or loaded here; the rows only name
 * icons and refer to shape functions.
 */
#include "ui/SymbolTable.h"

#include "app/Shapes.h"
#include "ui/SymbolShapes.h"

namespace SymbolTable {

// The one table of symbol names. Add a name here with the theme icons that
// look like it and, where the themes have nothing fitting, a shape.
const QList<Entry>& table()
{
    // Being a function-local static, the list is built on the first call, and C++ makes that safe
    // when threads race to it. Each row needs an icon name or a shape: {} together with nullptr
    // would give a known name with nothing to draw from. Shapes are written without parentheses,
    // so building the table runs none of them. Rows may share a source: "sparkles", "sparkle" and
    // "wand.and.stars" all refer to Shapes::sparkles, so changing that outline changes all three.
    // Keep the order of icons within a row; "pin" and "pin.fill" differ only in that.
    static const QList<Entry> t{
        {"sparkles", {}, Shapes::sparkles},
        {"leaf.fill", {}, Shapes::leaf},
        {"star.fill", {QStringLiteral("starred-symbolic")}, Shapes::star},
        {"moon.stars.fill", {}, Shapes::moonStars},
        {"person.fill", {QStringLiteral("avatar-default-symbolic")}, SymbolShapes::person},
        {"person.crop.circle", {}, SymbolShapes::personCircle},
        {"newspaper", {}, SymbolShapes::newspaper},
        // The history window's symbols.
        {"pin", {QStringLiteral("window-pin-symbolic"), QStringLiteral("view-pin-symbolic")}, nullptr},
        {"pin.fill", {QStringLiteral("view-pin-symbolic"), QStringLiteral("window-pin-symbolic")}, nullptr},
        {"pin.slash", {QStringLiteral("window-unpin-symbolic")}, nullptr},
        {"text.bubble.fill", {QStringLiteral("chat-message-new-symbolic"), QStringLiteral("mail-unread-symbolic")}, nullptr},
        {"doc.text.fill", {QStringLiteral("text-x-generic-symbolic"), QStringLiteral("document-new-symbolic")}, nullptr},
        {"folder", {QStringLiteral("folder-symbolic")}, nullptr},
        {"folder.badge.plus", {QStringLiteral("folder-new-symbolic")}, nullptr},
        {"line.3.horizontal.decrease.circle", {QStringLiteral("filter-symbolic"), QStringLiteral("view-sort-descending-symbolic")}, nullptr},
        {"line.3.horizontal.decrease.circle.fill", {QStringLiteral("filter-symbolic"), QStringLiteral("view-sort-descending-symbolic")}, nullptr},
        {"person.2", {QStringLiteral("system-users-symbolic"), QStringLiteral("avatar-default-symbolic")}, nullptr},
        {"sidebar.left", {QStringLiteral("sidebar-show-symbolic")}, nullptr},
        {"magnifyingglass", {QStringLiteral("edit-find-symbolic")}, nullptr},
        // The zoom controls of the fleet charts.
        // Drawn: the themes' zoom icons are a bare "+" and "−" in some versions.
        {"minus.magnifyingglass", {}, SymbolShapes::minusMagnifier},
        {"plus.magnifyingglass", {}, SymbolShapes::plusMagnifier},
        {"chevron.up.chevron.down", {}, SymbolShapes::chevronUpDown},
        {"chevron.up", {QStringLiteral("go-up-symbolic")}, nullptr},
        {"chevron.down", {QStringLiteral("go-down-symbolic")}, nullptr},
        // The persona setup's notes.
        {"powerplug", {QStringLiteral("ac-adapter-symbolic"), QStringLiteral("battery-full-charging-symbolic")}, nullptr},
        {"lock", {QStringLiteral("system-lock-screen-symbolic"), QStringLiteral("changes-prevent-symbolic")}, nullptr},
        {"phone", {QStringLiteral("call-start-symbolic")}, nullptr},  // a handset, not a mobile phone
        {"gauge.with.dots.needle.33percent", {QStringLiteral("power-profile-balanced-symbolic"), QStringLiteral("speedometer")}, nullptr},
        {"photo", {QStringLiteral("image-x-generic-symbolic"), QStringLiteral("emblem-photos-symbolic")}, nullptr},
        {"wrench.and.screwdriver", {QStringLiteral("tools-symbolic"), QStringLiteral("applications-engineering-symbolic")}, nullptr},
        {"arrow.left.arrow.right", {QStringLiteral("mail-send-receive-symbolic")}, nullptr},
        {"text.cursor", {QStringLiteral("insert-text-symbolic")}, nullptr},
        {"tray.and.arrow.down", {QStringLiteral("folder-download-symbolic"), QStringLiteral("document-save-symbolic")}, nullptr},
        {"sparkle", {}, Shapes::sparkles},
        {"arrow.right.doc.on.clipboard", {QStringLiteral("edit-paste-symbolic")}, nullptr},
        {"doc.on.doc", {QStringLiteral("edit-copy-symbolic")}, nullptr},
        // The hub's pages and sidebar.
        {"newspaper.fill", {}, SymbolShapes::newspaper},
        {"message.fill", {QStringLiteral("chat-message-new-symbolic")}, nullptr},
        {"play.fill", {QStringLiteral("media-playback-start-symbolic")}, nullptr},
        {"slider.horizontal.3", {QStringLiteral("preferences-other-symbolic")}, nullptr},
        {"folder.fill", {QStringLiteral("folder-symbolic")}, nullptr},
        {"exclamationmark.triangle.fill", {QStringLiteral("dialog-warning-symbolic")}, nullptr},
        {"point.3.connected.trianglepath.dotted", {QStringLiteral("network-workgroup-symbolic")}, nullptr},
        {"bubble.left.fill", {QStringLiteral("chat-message-new-symbolic")}, nullptr},
        {"paperplane.fill", {QStringLiteral("mail-send-symbolic")}, nullptr},
        {"phone.fill", {QStringLiteral("call-start-symbolic")}, nullptr},
        {"waveform", {QStringLiteral("audio-input-microphone-symbolic")}, nullptr},
        {"speaker.wave.2.fill", {QStringLiteral("audio-volume-high-symbolic")}, SymbolShapes::speaker},
        {"arrow.down.left.and.arrow.up.right", {}, SymbolShapes::expand},
        {"arrow.up.right.and.arrow.down.left", {}, SymbolShapes::shrink},
        {"arrow.right", {QStringLiteral("go-next-symbolic")}, nullptr},
        {"minus.circle", {}, SymbolShapes::minusCircle},
        {"ellipsis.circle", {}, SymbolShapes::ellipsisCircle},
        {"circle", {}, SymbolShapes::ring},
        {"pause.circle", {}, SymbolShapes::pauseCircle},
        {"checkmark.circle.fill", {}, SymbolShapes::checkmarkCircleFill},
        {"xmark.circle.fill", {}, SymbolShapes::xmarkCircleFill},
        {"arrow.up.circle.fill", {}, SymbolShapes::arrowUpCircleFill},
        {"chevron.left", {QStringLiteral("pan-start-symbolic"), QStringLiteral("go-previous-symbolic")}, nullptr},
        // The chat window's menus, bubbles and emoji picker.
        {"face.smiling", {QStringLiteral("face-smile-symbolic")}, nullptr},
        // The chat window's composer and chat list.
        {"paperclip", {QStringLiteral("mail-attachment-symbolic")}, nullptr},
        {"arrow.up", {QStringLiteral("go-up-symbolic")}, nullptr},
        {"mic", {QStringLiteral("audio-input-microphone-symbolic")}, nullptr},
        {"mic.fill", {QStringLiteral("audio-input-microphone-symbolic")}, nullptr},
        {"square.and.pencil", {QStringLiteral("document-edit-symbolic")}, nullptr},
        {"arrowshape.turn.up.left.fill", {QStringLiteral("mail-reply-sender-symbolic")}, nullptr},
        {"arrowshape.turn.up.right.fill", {QStringLiteral("mail-forward-symbolic")}, nullptr},
        {"bell.slash.fill", {QStringLiteral("notifications-disabled-symbolic")}, nullptr},
        {"scope", {QStringLiteral("find-location-symbolic")}, nullptr},
        {"person.badge.plus", {QStringLiteral("contact-new-symbolic")}, nullptr},
        {"doc", {QStringLiteral("text-x-generic-symbolic")}, nullptr},
        {"plus", {QStringLiteral("list-add-symbolic")}, nullptr},
        {"arrowshape.turn.up.left", {QStringLiteral("mail-reply-sender-symbolic")}, nullptr},
        {"arrowshape.turn.up.right", {QStringLiteral("mail-forward-symbolic")}, nullptr},
        {"speaker.wave.2", {QStringLiteral("audio-volume-high-symbolic")}, nullptr},
        {"stop.fill", {QStringLiteral("media-playback-stop-symbolic")}, nullptr},
        {"trash", {QStringLiteral("user-trash-symbolic")}, nullptr},
        {"checkmark", {QStringLiteral("object-select-symbolic")}, nullptr},
        {"clock", {QStringLiteral("document-open-recent-symbolic"), QStringLiteral("emoji-recent-symbolic")}, nullptr},
        {"video.fill", {QStringLiteral("camera-video-symbolic")}, nullptr},
        {"rectangle.on.rectangle", {QStringLiteral("video-display-symbolic")}, nullptr},
        {"pencil", {QStringLiteral("document-edit-symbolic")}, nullptr},
        {"xmark.circle", {QStringLiteral("process-stop-symbolic"), QStringLiteral("window-close-symbolic")}, nullptr},
        {"person.2.fill", {QStringLiteral("system-users-symbolic")}, nullptr},
        {"person.3.fill", {QStringLiteral("system-users-symbolic")}, nullptr},
        {"person.3", {QStringLiteral("system-users-symbolic")}, nullptr},
        {"hand.raised", {QStringLiteral("emoji-people-symbolic")}, nullptr},
        {"heart", {QStringLiteral("emote-love-symbolic")}, nullptr},
        {"leaf", {QStringLiteral("emoji-nature-symbolic")}, nullptr},
        {"cup.and.saucer", {QStringLiteral("emoji-food-symbolic")}, nullptr},
        {"sportscourt", {QStringLiteral("emoji-activities-symbolic")}, nullptr},
        {"car", {QStringLiteral("emoji-travel-symbolic")}, nullptr},
        {"lightbulb", {QStringLiteral("emoji-objects-symbolic")}, nullptr},
        {"number", {QStringLiteral("emoji-symbols-symbolic")}, nullptr},
        // The checklist window.
        {"tablecells", {QStringLiteral("table"), QStringLiteral("view-list-symbolic")}, nullptr},
        {"rectangle.split.3x1", {QStringLiteral("view-file-columns"), QStringLiteral("view-dual-symbolic")}, nullptr},
        {"point.3.connected.trianglepath.dotted", {QStringLiteral("network-workgroup-symbolic")}, nullptr},
        {"chevron.right", {QStringLiteral("pan-end-symbolic"), QStringLiteral("go-next-symbolic")}, nullptr},
        {"info.circle", {QStringLiteral("help-about-symbolic"), QStringLiteral("dialog-information-symbolic")}, nullptr},
        {"largecircle.fill.circle", {QStringLiteral("radio-checked-symbolic")}, nullptr},
        // The usage window's symbols.
        {"checkmark.seal", {QStringLiteral("emblem-ok-symbolic"), QStringLiteral("emblem-default-symbolic")}, nullptr},
        {"arrow.clockwise", {QStringLiteral("view-refresh-symbolic")}, nullptr},
        {"arrow.down.circle", {QStringLiteral("folder-download-symbolic"), QStringLiteral("go-down-symbolic")}, nullptr},
        {"arrow.triangle.2.circlepath", {QStringLiteral("view-refresh-symbolic")}, nullptr},
        {"doc.text.magnifyingglass", {QStringLiteral("system-search-symbolic"), QStringLiteral("edit-find-symbolic")}, nullptr},
        {"exclamationmark.triangle", {QStringLiteral("dialog-warning-symbolic")}, nullptr},
        // Drawn: a theme's "dialog-question" can be a dark diamond, which reads as the
        // replacement character "�".
        {"questionmark.circle", {}, SymbolShapes::questionCircle},
        {"equal.circle", {}, SymbolShapes::equalCircle},
        // The report card's rating.
        {"hand.thumbsup", {}, SymbolShapes::thumbsUp},
        {"hand.thumbsup.fill", {}, SymbolShapes::thumbsUpFill},
        {"hand.thumbsdown", {}, SymbolShapes::thumbsDown},
        {"hand.thumbsdown.fill", {}, SymbolShapes::thumbsDownFill},
        // Chat menus, thread and mission headers, mission templates and sources.
        {"ellipsis", {}, SymbolShapes::ellipsis},
        {"moon.zzz", {QStringLiteral("weather-clear-night-symbolic"), QStringLiteral("night-light-symbolic")}, Shapes::moonStars},
        {"archivebox", {}, SymbolShapes::archivebox},
        {"archivebox.fill", {}, SymbolShapes::archiveboxFill},
        {"bubble.right", {}, SymbolShapes::bubbleRight},
        {"bubble.right.fill", {}, SymbolShapes::bubbleRightFill},
        {"text.bubble", {}, SymbolShapes::textBubble},
        {"arrow.clockwise.circle", {}, SymbolShapes::arrowClockwiseCircle},
        {"bell", {QStringLiteral("preferences-system-notifications-symbolic")}, SymbolShapes::bell},
        {"bell.slash", {QStringLiteral("notifications-disabled-symbolic")}, SymbolShapes::bellSlash},
        {"checkmark.circle", {}, SymbolShapes::checkmarkCircle},
        {"minus.circle.fill", {}, SymbolShapes::minusCircleFill},
        {"play.circle", {}, SymbolShapes::playCircle},
        {"square.dashed", {}, SymbolShapes::squareDashed},
        {"flame", {}, SymbolShapes::flame},
        {"person.crop.square", {}, SymbolShapes::personCropSquare},
        {"person.fill.questionmark", {}, SymbolShapes::personQuestion},
        {"heart.text.square", {}, SymbolShapes::heartTextSquare},
        {"shippingbox", {QStringLiteral("package-x-generic-symbolic")}, SymbolShapes::shippingBox},
        {"shippingbox.and.arrow.backward", {QStringLiteral("package-x-generic-symbolic")}, SymbolShapes::shippingBox},
        {"eye", {QStringLiteral("view-reveal-symbolic")}, nullptr},
        {"eye.fill", {QStringLiteral("view-reveal-symbolic")}, nullptr},
        {"gearshape", {QStringLiteral("emblem-system-symbolic"), QStringLiteral("preferences-system-symbolic")}, nullptr},
        {"sun.max", {QStringLiteral("weather-clear-symbolic")}, nullptr},
        {"calendar", {QStringLiteral("x-office-calendar-symbolic")}, nullptr},
        {"globe", {QStringLiteral("web-browser-symbolic"), QStringLiteral("emblem-shared-symbolic")}, nullptr},
        {"tag", {QStringLiteral("tag-symbolic")}, nullptr},
        {"checklist", {QStringLiteral("view-list-bullet-symbolic"), QStringLiteral("checkbox-checked-symbolic")}, nullptr},
        // The settings window's panes and the capture modes.
        {"gearshape.fill", {QStringLiteral("emblem-system-symbolic"), QStringLiteral("preferences-system-symbolic")}, nullptr},
        {"switch.2", {QStringLiteral("preferences-other-symbolic")}, nullptr},
        {"square.grid.2x2.fill", {QStringLiteral("view-grid-symbolic"), QStringLiteral("view-app-grid-symbolic")}, nullptr},
        {"text.quote", {QStringLiteral("insert-text-symbolic")}, nullptr},
        {"camera.fill", {QStringLiteral("camera-photo-symbolic")}, nullptr},
        {"cpu.fill", {QStringLiteral("system-run-symbolic")}, nullptr},
        {"wrench.and.screwdriver.fill", {QStringLiteral("tools-symbolic"), QStringLiteral("applications-engineering-symbolic")}, nullptr},
        {"shippingbox.fill", {QStringLiteral("package-x-generic-symbolic")}, SymbolShapes::shippingBox},
        {"location.fill", {QStringLiteral("mark-location-symbolic")}, nullptr},
        {"briefcase.fill", {QStringLiteral("folder-documents-symbolic")}, nullptr},
        {"heart.fill", {QStringLiteral("emblem-favorite-symbolic")}, nullptr},
        // The themes' "edit-select" is two small arrows: drawn small it reads as stray marks.
        {"camera.viewfinder", {}, SymbolShapes::viewfinder},
        {"pencil.tip.crop.circle", {QStringLiteral("document-edit-symbolic"), QStringLiteral("edit-symbolic")}, nullptr},
        // The chat profile's tiles and header.
        {"play.circle.fill", {QStringLiteral("media-playback-start-symbolic")}, SymbolShapes::playCircle},
        {"brain", {QStringLiteral("accessories-dictionary-symbolic"), QStringLiteral("bookmark-new-symbolic")}, nullptr},
        {"trash.fill", {QStringLiteral("user-trash-symbolic")}, nullptr},
        {"doc.text", {QStringLiteral("text-x-generic-symbolic"), QStringLiteral("emblem-documents-symbolic")}, nullptr},
        {"xmark", {QStringLiteral("window-close-symbolic")}, nullptr},
        // The dock's header and team chat tile, the guide's bubble.
        {"bubble.left.and.bubble.right.fill", {QStringLiteral("chat-message-new-symbolic")}, nullptr},
        {"chart.bar", {QStringLiteral("view-statistics-symbolic"), QStringLiteral("view-statistics")}, nullptr},
        {"clock.arrow.circlepath", {QStringLiteral("document-open-recent-symbolic")}, nullptr},
        {"command", {QStringLiteral("input-keyboard-symbolic")}, nullptr},
        {"hand.point.up.left", {QStringLiteral("input-mouse-symbolic")}, nullptr},
        // The dock's tiles and the lens row.
        {"hand.point.up.left.fill", {QStringLiteral("input-mouse-symbolic")}, nullptr},
        {"plus.bubble", {QStringLiteral("chat-message-new-symbolic")}, nullptr},
        {"macwindow.badge.plus", {QStringLiteral("window-new-symbolic")}, nullptr},
        {"eyeglasses", {QStringLiteral("view-reveal-symbolic")}, nullptr},
        {"chevron.down.circle", {QStringLiteral("go-down-symbolic")}, nullptr},
        {"wand.and.stars", {}, Shapes::sparkles},
        {"nosign", {QStringLiteral("action-unavailable-symbolic")}, nullptr},
        {"list.bullet.rectangle", {QStringLiteral("view-list-bullet-symbolic")}, nullptr},
        {"house", {QStringLiteral("go-home-symbolic")}, nullptr},
        {"text.alignleft", {QStringLiteral("format-justify-left-symbolic")}, nullptr},
        {"character.book.closed.zh", {QStringLiteral("accessories-dictionary-symbolic")}, nullptr},
        {"briefcase", {QStringLiteral("x-office-document-symbolic")}, nullptr},
        {"cat", {QStringLiteral("face-monkey-symbolic")}, nullptr},
        {"person", {QStringLiteral("avatar-default-symbolic")}, SymbolShapes::person},
        {"minus", {}, SymbolShapes::minus},
        // The support pane's links.
        {"at", {}, SymbolShapes::at},
        {"bubble.left.and.text.bubble.right", {}, SymbolShapes::textBubble},
        // The fleet pane's toolbar.
        {"rectangle.3.group", {QStringLiteral("view-grid-symbolic")}, nullptr},
        {"arrow.up.left.and.arrow.down.right", {QStringLiteral("view-fullscreen-symbolic")}, nullptr},
        {"arrow.down.right.and.arrow.up.left", {QStringLiteral("view-restore-symbolic")}, nullptr},
        // The call button and the call bar.
        {"video", {QStringLiteral("camera-video-symbolic"), QStringLiteral("camera-web-symbolic")}, nullptr},
        {"video.slash.fill", {QStringLiteral("camera-disabled-symbolic")}, nullptr},
        {"mic.slash.fill", {QStringLiteral("microphone-disabled-symbolic"), QStringLiteral("microphone-sensitivity-muted-symbolic")}, nullptr},
        {"phone.down.fill", {QStringLiteral("call-stop-symbolic")}, nullptr},
        {"desktopcomputer", {}, SymbolShapes::desktop},
        {"macwindow", {}, SymbolShapes::window},
    };
    // Returned by reference, so callers share the one list without copying it. It lives until
    // static objects are destroyed at exit, and being const it never moves its rows, which is what
    // keeps the pointers from entryFor() valid.
    return t;
}

// Finds the row for a name, or gives null when there is none, so the caller has to check before
// using the result. The pointer refers to a row inside the shared table: the caller doesn't own it
// and must not delete it, but may hold on to it while the program runs. The first call also builds
// the table.
const Entry* entryFor(const QString& name)
{
    // Rows are compared from the top and the first match wins, so a later row with the same name
    // has no effect. For "star.fill" the loop passes "sparkles" and "leaf.fill" and stops at the
    // third row. The whole name must match, case included: "minus" passes over "minus.circle" and
    // goes on to its own row, and "Star.fill" finds nothing. The loop variable has to stay a
    // reference, because the address of a copy would dangle after the return.
    for (const Entry& e : table())
        if (name == QLatin1String(e.name)) return &e;
    // Reached after every row has been compared, so an unknown name costs a full walk of the
    // table. An empty name ends here too, as no row has one. There is no fallback to a shorter
    // name: a new variant such as one ending in ".fill" needs its own row even if the plain name
    // is listed.
    return nullptr;
}

}  // namespace SymbolTable
