#include "core/NumberText.h"

#include "core/ConvertError.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace sorrelby {

namespace {

// 2^63 as a double: the first value outside the signed 64-bit range.
constexpr double kTwoToThe63 = 9223372036854775808.0;

bool isAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

bool equalsIgnoringCase(const char16_t *begin, const char16_t *end, const char *word)
{
    const std::size_t length = std::strlen(word);
    if (static_cast<std::size_t>(end - begin) != length)
        return false;
    for (std::size_t i = 0; i < length; ++i) {
        char16_t c = begin[i];
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
        if (c != static_cast<char16_t>(word[i]))
            return false;
    }
    return true;
}

// Appends the digits of a non-negative value.
char *appendDecimal(char *out, int value)
{
    return std::to_chars(out, out + 12, value).ptr;
}

// The digits of a decimal number, checked by hand before the conversion so
// that nothing outside the written grammar ever reaches it:
//   digits ["." digits] [("E" | "e") [sign] digits]
// with at least one mantissa digit on either side of the point. So ".5" and
// "5." read (as 0.5 and 5), while ".", "E5" and "5E" do not.
struct DecimalScan {
    bool valid = false;
    // Decimal exponent of the first non-zero mantissa digit (1 for "12", -1
    // for "0.5"), used only to tell an overflow from an underflow; saturated.
    long long magnitude = 0;
};

DecimalScan scanDecimal(const char16_t *p, const char16_t *end)
{
    // Far beyond any double and far below the overflow of long long.
    constexpr long long kExponentCap = 1'000'000'000'000LL;

    DecimalScan scan;
    long long significantWholeDigits = 0;
    long long leadingFractionZeros = 0;
    bool seenNonZero = false;
    bool anyDigit = false;

    for (; p < end && isAsciiDigit(*p); ++p) {
        anyDigit = true;
        if (*p != u'0')
            seenNonZero = true;
        if (seenNonZero && significantWholeDigits < kExponentCap)
            ++significantWholeDigits;
    }
    if (p < end && *p == u'.') {
        for (++p; p < end && isAsciiDigit(*p); ++p) {
            anyDigit = true;
            if (*p != u'0')
                seenNonZero = true;
            else if (!seenNonZero && leadingFractionZeros < kExponentCap)
                ++leadingFractionZeros;
        }
    }
    if (!anyDigit)
        return scan;

    long long exponent = 0;
    if (p < end && (*p == u'e' || *p == u'E')) {
        ++p;
        bool negativeExponent = false;
        if (p < end && (*p == u'+' || *p == u'-')) {
            negativeExponent = *p == u'-';
            ++p;
        }
        if (p == end || !isAsciiDigit(*p))
            return scan;
        for (; p < end && isAsciiDigit(*p); ++p) {
            if (exponent < kExponentCap)
                exponent = exponent * 10 + (*p - u'0');
        }
        if (negativeExponent)
            exponent = -exponent;
    }
    if (p != end)
        return scan;

    scan.valid = true;
    scan.magnitude = exponent
        + (significantWholeDigits > 0 ? significantWholeDigits : -leadingFractionZeros);
    return scan;
}

// Converts the checked ASCII digits [begin, end) to the nearest double. A
// finite text always gives a finite double: beyond the largest double it
// gives the largest double (the nearest one), below the smallest it gives 0.
// An infinity is read only from "Inf". This keeps the text of the largest
// double ("1.79769313486232E308", just above it) reading back as that double.
double convertDecimal(const char16_t *begin, const char16_t *end, long long magnitude)
{
    const std::size_t length = static_cast<std::size_t>(end - begin);
    char shortBuffer[128];
    std::string longBuffer;
    char *ascii = shortBuffer;
    if (length > sizeof shortBuffer) {
        longBuffer.resize(length);
        ascii = longBuffer.data();
    }
    for (std::size_t i = 0; i < length; ++i)
        ascii[i] = static_cast<char>(begin[i]);

    double value = 0;
    const auto result = std::from_chars(ascii, ascii + length, value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range)
        return magnitude > 0 ? std::numeric_limits<double>::max() : 0.0;
    return value;
}

QString invalidMessage(const QString &text, const char *what)
{
    return QLatin1Char('"') + text + QLatin1String("\" is an invalid ") + QLatin1String(what);
}

} // namespace

QString numberText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("Nan");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("+Inf") : QStringLiteral("-Inf");
    if (value == 0)
        return QStringLiteral("0");

    // Correctly rounded to 15 significant digits: "[-]d.ddddddddddddddde[+-]x".
    // The exponent is that of the rounded value, so 999999999999999.9 comes
    // out as 1.00000000000000e+15.
    char scientific[40];
    const auto written = std::to_chars(scientific, scientific + sizeof scientific, value,
                                       std::chars_format::scientific, 14);
    const bool negative = scientific[0] == '-';
    const char *mantissa = scientific + (negative ? 1 : 0);

    char digits[15];
    digits[0] = mantissa[0];
    std::memcpy(digits + 1, mantissa + 2, 14);
    int digitCount = 15;
    while (digitCount > 1 && digits[digitCount - 1] == '0')
        --digitCount;

    const char *exponentText = mantissa + 17; // after "d.dddddddddddddde"
    const bool negativeExponent = *exponentText == '-';
    int exponent = 0;
    std::from_chars(exponentText + 1, written.ptr, exponent);
    if (negativeExponent)
        exponent = -exponent;

    // At most "-0.0000" and 15 digits, or "-d." 14 digits "E-324".
    char out[40];
    char *o = out;
    if (negative)
        *o++ = '-';
    if (exponent >= 0 && exponent <= 14) {
        for (int i = 0; i <= exponent; ++i)
            *o++ = i < digitCount ? digits[i] : '0';
        if (digitCount > exponent + 1) {
            *o++ = '.';
            for (int i = exponent + 1; i < digitCount; ++i)
                *o++ = digits[i];
        }
    } else if (exponent < 0 && exponent >= -5) {
        *o++ = '0';
        *o++ = '.';
        for (int i = 0; i < -exponent - 1; ++i)
            *o++ = '0';
        for (int i = 0; i < digitCount; ++i)
            *o++ = digits[i];
    } else {
        *o++ = digits[0];
        if (digitCount > 1) {
            *o++ = '.';
            for (int i = 1; i < digitCount; ++i)
                *o++ = digits[i];
        }
        *o++ = 'E';
        if (exponent < 0)
            *o++ = '-';
        o = appendDecimal(o, exponent < 0 ? -exponent : exponent);
    }
    return QString::fromLatin1(out, o - out);
}

std::optional<double> tryReadNumber(const QString &text)
{
    const char16_t *p = QStringView(text).utf16();
    const char16_t *end = p + text.size();
    while (p < end && *p <= 32)
        ++p;
    while (end > p && end[-1] <= 32)
        --end;

    // A "," (like any other character outside the grammar) fails the scan
    // below, so a decimal comma never reads as a number.
    bool negative = false;
    if (p < end && (*p == u'+' || *p == u'-')) {
        negative = *p == u'-';
        ++p;
    }
    if (equalsIgnoringCase(p, end, "inf"))
        return negative ? -std::numeric_limits<double>::infinity()
                        : std::numeric_limits<double>::infinity();
    if (equalsIgnoringCase(p, end, "nan"))
        return std::numeric_limits<double>::quiet_NaN();

    const DecimalScan scan = scanDecimal(p, end);
    if (!scan.valid)
        return std::nullopt;
    const double magnitude = convertDecimal(p, end, scan.magnitude);
    return negative ? -magnitude : magnitude;
}

double readNumber(const QString &text)
{
    if (const auto value = tryReadNumber(text))
        return *value;
    throw ConvertError(invalidMessage(text, "float"));
}

double readNumberOr(const QString &text, double fallback)
{
    return tryReadNumber(text).value_or(fallback);
}

QString integerText(std::int64_t value)
{
    char out[24];
    const auto written = std::to_chars(out, out + sizeof out, value);
    return QString::fromLatin1(out, written.ptr - out);
}

std::optional<std::int32_t> tryReadInteger(const QString &text)
{
    const char16_t *p = QStringView(text).utf16();
    const char16_t *const end = p + text.size();
    while (p < end && (*p == u' ' || *p == u'\t'))
        ++p;

    bool negative = false;
    if (p < end && (*p == u'+' || *p == u'-')) {
        negative = *p == u'-';
        ++p;
    }

    int base = 10;
    if (p < end && (*p == u'$' || *p == u'x' || *p == u'X')) {
        base = 16;
        ++p;
    } else if (end - p >= 2 && p[0] == u'0' && (p[1] == u'x' || p[1] == u'X')) {
        base = 16;
        p += 2;
    } else if (p < end && *p == u'&') {
        base = 8;
        ++p;
    } else if (p < end && *p == u'%') {
        base = 2;
        ++p;
    }
    if (p == end)
        return std::nullopt;

    // The magnitude must fit the signed range of its sign: up to 2^31 - 1,
    // or 2^31 for a negative number. A prefixed text is a magnitude like a
    // decimal one, so "$FFFFFFFF" is 4294967295 and does not read, while
    // "-$80000000" reads as the smallest integer.
    const std::uint64_t limit = negative ? 2147483648ULL : 2147483647ULL;
    std::uint64_t magnitude = 0;
    for (; p < end; ++p) {
        int digit = base;
        const char16_t c = *p;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        if (digit >= base)
            return std::nullopt;
        magnitude = magnitude * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
        if (magnitude > limit)
            return std::nullopt;
    }
    const std::int64_t value = negative ? -static_cast<std::int64_t>(magnitude)
                                        : static_cast<std::int64_t>(magnitude);
    return static_cast<std::int32_t>(value);
}

std::int32_t readInteger(const QString &text)
{
    if (const auto value = tryReadInteger(text))
        return *value;
    throw ConvertError(invalidMessage(text, "integer"));
}

std::int32_t readIntegerOr(const QString &text, std::int32_t fallback)
{
    return tryReadInteger(text).value_or(fallback);
}

std::int32_t floorToInt(double value)
{
    if (!std::isfinite(value))
        return 0;
    const double whole = std::floor(value);
    if (whole < -kTwoToThe63 || whole >= kTwoToThe63)
        return 0;
    // The lowest 32 bits as two's complement (the conversion is modular).
    return static_cast<std::int32_t>(static_cast<std::uint64_t>(static_cast<std::int64_t>(whole)));
}

double roundToPowerOfTen(double value, int d)
{
    // The doubles nearest to 10^-22 .. 10^22, as the compiler rounds them.
    static constexpr double kPowersOfTen[] = {
        1e-22, 1e-21, 1e-20, 1e-19, 1e-18, 1e-17, 1e-16, 1e-15, 1e-14, 1e-13, 1e-12,
        1e-11, 1e-10, 1e-9,  1e-8,  1e-7,  1e-6,  1e-5,  1e-4,  1e-3,  1e-2,  1e-1,
        1e0,   1e1,   1e2,   1e3,   1e4,   1e5,   1e6,   1e7,   1e8,   1e9,   1e10,
        1e11,  1e12,  1e13,  1e14,  1e15,  1e16,  1e17,  1e18,  1e19,  1e20,  1e21,
        1e22,
    };
    double divisor = 0;
    if (d >= -22 && d <= 22) {
        divisor = kPowersOfTen[d + 22];
    } else {
        char text[16] = "1e";
        const char *textEnd = appendDecimal(text + 2, d);
        const auto result = std::from_chars(text, textEnd, divisor);
        if (result.ec == std::errc::result_out_of_range)
            divisor = d > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }

    const double quotient = value / divisor;
    std::int64_t whole = std::numeric_limits<std::int64_t>::min();
    if (std::isfinite(quotient) && std::fabs(quotient) < kTwoToThe63) {
        // Nearest whole number, a tie going to the even one, independent of
        // the floating-point rounding mode. quotient - floor is exact here.
        double rounded = std::floor(quotient);
        const double fraction = quotient - rounded;
        if (fraction > 0.5 || (fraction == 0.5 && std::fmod(rounded, 2.0) != 0))
            rounded += 1;
        whole = static_cast<std::int64_t>(rounded);
    }
    return static_cast<double>(whole) * divisor;
}

} // namespace sorrelby
