#pragma once

struct Call;

// checklist --by <who> [--json] (--repo <r> | --mission <m>) [flag value]... -- <verb> [word]...
// Answers per verb: the script's "checklist" entry may hold "verbs", an object
// keyed by verb whose values are answers (or lists of them, for the verb's
// first, second... call, the last one repeating), laid over the entry's own keys.
int checklist(Call& call);
