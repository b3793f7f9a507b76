#pragma once

#include <QString>

// The shortest form that reads back as the same value, always with a fractional part
// ("1.5", "3.0", "19.599999999999998").
QString printedDouble(double value);
