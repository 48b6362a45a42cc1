#pragma once
#include <QStringList>
#include <cstdio>

// The developer mode "--group-pick": for every group chat, who would answer
// each test message.
namespace GroupPickMode {
int run(const QStringList& messages, FILE* out = stdout);
}
