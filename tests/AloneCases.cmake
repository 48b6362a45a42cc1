# Test cases that run in a process of their own, as gtest filters (":" between
# patterns), one variable per area folder: VESK_ALONE_<area>. "*" runs every case of
# the area alone. Every other case shares its program's process with the others of its
# shard, each with a fresh home and owner.
#
# Once-computed values (the engine's PATH), cached checks (the tailnet, the relay's
# routes) and hooks that stay set between cases keep these from sharing a process yet;
# each area here still holds state that outlives a case, so its cases run alone until
# that state is made resettable through the owner.
set(VESK_ALONE_agents "VeskPath.*")
set(VESK_ALONE_app "*")
set(VESK_ALONE_claudeapp "*")
set(VESK_ALONE_hub "*")
set(VESK_ALONE_phone "*")
set(VESK_ALONE_platform "*")
set(VESK_ALONE_profiles "*")
set(VESK_ALONE_setup "*")
set(VESK_ALONE_shell "*")
set(VESK_ALONE_teamchat "*")
set(VESK_ALONE_telegram "*")
set(VESK_ALONE_voice "*")
