#pragma once

#include <QString>

// `length` characters drawn uniformly from a-z, A-Z and 0-9, for keys. Named apart from POSIX
// random(). A length below one gives the empty text.
QString randomString(qsizetype length);

// The 62 characters, in draw order.
QString randomStringAlphabet();
