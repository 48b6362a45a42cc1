# Test cases that run in a process of their own, as gtest filters (":" between
# patterns), one variable per area folder: VESK_ALONE_<area>.

# Calls and dictation through a private audio server: Qt Multimedia connects to the
# sound server once per process, so each case brings its own server and process.
set(VESK_ALONE_calls "CallAudio.*")
set(VESK_ALONE_voice "VoiceAudio.*")
