#pragma once

// Number text: how the program writes numbers as text and reads them back.
// The decimal separator is always ".", whatever the locale.

#include <QString>

#include <cstdint>
#include <optional>

namespace sorrelby {

// Up to 15 significant digits, no trailing zeros; fixed notation for decimal
// exponents -5..14, otherwise "1.5E20" / "1E-6"; NaN "Nan", infinities
// "+Inf" / "-Inf"; zero (negative zero too) "0".
QString numberText(double value);

// Reading a number text: surrounding characters 0..32 are stripped; a text
// with "," never reads; "Inf" and "Nan" in any letter case with an optional
// sign. Empty optional when the text is not a number.
std::optional<double> tryReadNumber(const QString &text);
// Strict form: throws ConvertError("\"<text>\" is an invalid float").
double readNumber(const QString &text);
// Fallback form: the fallback when the text is not a number.
double readNumberOr(const QString &text, double fallback);

// Decimal integer text: digits without leading zeros, "-" when negative.
QString integerText(std::int64_t value);
// Reading an integer text: leading blanks and tabs, optional sign, optional
// base prefix ("$", "x", "X", "0x", "0X" hexadecimal, "&" octal, "%" binary),
// digits of that base to the end; must fit a signed 32-bit integer.
std::optional<std::int32_t> tryReadInteger(const QString &text);
// Strict form: throws ConvertError("\"<text>\" is an invalid integer").
std::int32_t readInteger(const QString &text);
std::int32_t readIntegerOr(const QString &text, std::int32_t fallback);

// Floor to a 32-bit integer: 0 for a non-finite value or a whole part outside
// the signed 64-bit range; a whole part outside the 32-bit range gives its
// lowest 32 bits as a two's-complement integer.
std::int32_t floorToInt(double value);

// Rounds to a multiple of 10^d (d = 0, -2, -4): the value divided by the
// double nearest 10^d, rounded to the nearest whole number (ties to even),
// multiplied back. A quotient that is not finite or reaches 2^63 in
// magnitude takes the whole number -2^63.
double roundToPowerOfTen(double value, int d);

} // namespace sorrelby
