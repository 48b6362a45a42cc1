#pragma once
#include <QString>
#include <QUrl>
#include <QVersionNumber>

// The maker's web site, opened in the default browser. Keeps no state: an address
// that cannot be formed opens nothing; feedback that no program opens is said.
namespace Site {

// The site's root address, ending in a slash; configuration of this build.
QString root();

// The root followed by `path` as plain text (callers pass no leading slash).
void open(const QString& path);
// The feedback page with the app's version text ("1.4 (212)") and the
// system's version as three numbers.
void feedback();

// The address `open` asks for; invalid when it does not form one.
QUrl page(const QString& path);
// The address `feedback` asks for, given the system's version.
QUrl feedbackPage(const QVersionNumber& system);
// The system's version as the feedback page gives it: three numbers, the
// missing ones 0 ("12" gives 12.0.0, an unreadable one 0.0.0).
QString threeNumbers(const QVersionNumber& version);
// This system's version, read from the platform's product version.
QVersionNumber systemVersion();

}  // namespace Site

// A new message to the maker in the user's mail program, with the versions
// under a separator.
namespace Feedback {

// The maker's contact address for the running edition: ostrilla has its own,
// tromble and tavlin share one. Configuration of this build.
QString address();

void compose();

// The body: three blank lines, "---", the app's version line (always
// "Tromble <version>") and the system line, which names the system as the
// platform words it (`systemName`).
QString body(const QString& systemName);
// The `mailto` address `compose` asks for.
QUrl message(const QString& systemName);

}  // namespace Feedback
