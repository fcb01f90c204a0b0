// squeezed_name.h -- the name a squeezed file gets, and what Reverse does
// with a name: the second character of the extension is 'Q' in every
// squeezed name (REPORT.TXT gives REPORT.TQT, A.BC gives A.BQ, README gives
// README.QQQ, X.D gives X.DQ).
#pragma once

namespace filecaddy::squeeze {

// Room for a squeezed name: a DOS name of 12 characters, at most three more,
// and the NUL.
inline constexpr int kSqueezedNameBytes = 16;

// Forms the squeezed name of `name` into `squeezed` and settles the
// operation: 'S' squeeze, 'U' unsqueeze, or 0 when S is refused because the
// name already looks squeezed.  `operation` is 'S', 'U' or 'R'.  Reverse
// expands a name whose extension has 'Q' (squeezed), 'Z' (crunched) or 'Y'
// (CrLZH) as its second character and squeezes every other name, those too
// short to have a second extension character included: no compressed name
// is that short.
char plan_squeeze_target(const char* name, char operation, char* squeezed);

}  // namespace filecaddy::squeeze
