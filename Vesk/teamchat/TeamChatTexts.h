#pragma once
#include <QString>

// Short fixed texts shared by several team chat derivations.
namespace TeamChatTexts {
inline const QString dot = QStringLiteral(" · ");
}  // namespace TeamChatTexts
