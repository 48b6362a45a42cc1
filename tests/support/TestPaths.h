#pragma once

#include <QString>

// Where this build's programs and sources are. Read at run time from one file, so every
// other test compiles to the same text in any checkout and comes from ccache.
namespace TestPaths {
QString standin();
QString speechStandin();
QString app();
QString claudeStandin();
QString maps();
QString fixtures();
QString sourceDir();
}

#define VESK_STANDIN_PATH (TestPaths::standin())
#define VESK_SPEECH_STANDIN_PATH (TestPaths::speechStandin())
#define VESK_APP_PATH (TestPaths::app())
#define VESK_CLAUDE_STANDIN_PATH (TestPaths::claudeStandin())
#define VESK_MAPS_PATH (TestPaths::maps())
#define VESK_FIXTURES (TestPaths::fixtures())
#define VESK_SOURCE_DIR (TestPaths::sourceDir())
