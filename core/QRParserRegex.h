#pragma once

#include "core/MarklightRegex.h"

// The parser's patterns behave exactly as the styling patterns do.
using QRParserRegex = MarklightRegex;
