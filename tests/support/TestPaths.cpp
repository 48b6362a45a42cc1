/*
 * Turns the build's path macros into strings behind plain functions, which the header's own macros
 * call. QStringLiteral needs a literal, so each definition must expand to a quoted string.
 */
#include "TestPaths.h"

// The values come from this file's own compile definitions (tests/CMakeLists.txt).
QString TestPaths::standin() { return QStringLiteral(VESK_STANDIN_FILE); }
QString TestPaths::speechStandin() { return QStringLiteral(VESK_SPEECH_STANDIN_FILE); }
QString TestPaths::app() { return QStringLiteral(VESK_APP_FILE); }
QString TestPaths::claudeStandin() { return QStringLiteral(VESK_CLAUDE_STANDIN_FILE); }
QString TestPaths::maps() { return QStringLiteral(VESK_MAPS_FILE); }
QString TestPaths::fixtures() { return QStringLiteral(VESK_FIXTURES_DIR); }
QString TestPaths::sourceDir() { return QStringLiteral(VESK_SOURCE_ROOT); }
