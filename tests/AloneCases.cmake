# Test cases that run in a process of their own, as gtest filters (":" between
# patterns), one variable per area folder: VESK_ALONE_<area>. "*" runs every case of
# the area alone. Every other case shares its program's process with the others of its
# shard, each with a fresh home and owner.
#
# The cases below failed when run after others in one process; until what they leave
# behind (or find left behind) is reset through the owner, they keep a process each.
set(VESK_ALONE_agents "VeskPath.*")
set(VESK_ALONE_app "CaptureDiagnostic.AVersionThatIsNoTextShowsAQuestionMark:Mirel.AvatarIgnoresTheScreensScale")
# Qt Multimedia connects to the sound server once per process, so each case through a
# private audio server brings its own server and process.
set(VESK_ALONE_calls "CallAudio.*")
set(VESK_ALONE_voice "VoiceAudio.*:LiveSession.ThePromptGoesWhenTheProgramQuitsWithTheSessionOpen")
# The live session's case tells the whole process the program quits.
# Their sound is fed in real time: each holds VESK_AUDIO_PROCESSORS of ctest's jobs
# while it runs, so the cases beside it leave it cores to keep time with.
set(VESK_SERIAL_calls ON)
set(VESK_SERIAL_voice ON)
# The desktop services they reach (the app registry, the key synthesiser, the key watch,
# the accessibility switch) hold on to the first X server and session bus the process
# met, so after one case's server the next case's stand-in Claude is never seen in
# front: until those follow the session through the owner, each runs alone.
set(VESK_ALONE_claudeapp "DockOnDesktop.TheNewButtonEmptiesClaudesBoxAndBeepsWithClaudeClosed:OnDesktop.*:OverlayOnDesktop.*:PasterOnTheStandin.*")
# They read the program's tree through the accessibility bus of their own session,
# which the process's reader keeps once met.
set(VESK_ALONE_main "FirstStartOnDesktop.*:MenuWindowOnDesktop.*")
set(VESK_ALONE_prompts "ExpanderOnDesktop.*")
# The application menus and the tray item are made once per process; picture checks
# compare against text drawn at the process's first font setup; the Esc monitor stays
# hooked once installed, and edition ostrilla's menus made by other cases hold Ctrl+,.
# The shell's other cases share processes.
set(VESK_ALONE_shell "AppMenus.OtherEditionsLeaveWindowsAlone:Menus.TheTrayItemCarriesTheMenuInTromble:Menus.WithoutATrayHostTheMenuHasAWindowOfItsOwn:Menus.TheTrayItemShowsACallInProgress:RenderingPictures.MarksPutInkOnlyWhereTheMarkIs:RenderingPictures.AvatarsShowEachLookInItsColourWithAWhiteOutline:Shortcuts.WithoutTheMonitorEscGoesOn:Shortcuts.CtrlCommaOpensSettingsFromEveryWindowAndTheTrayMenu:Shortcuts.CtrlQQuitsFromEveryWindow")
# The bridge's start-up calls are still in flight when a case ends, and their frames
# show as leaks when the process ends.
set(VESK_ALONE_telegram "TelegramSetup.*")
