# Test cases that run in a process of their own, as gtest filters (":" between
# patterns), one variable per area folder: VESK_ALONE_<area>.
