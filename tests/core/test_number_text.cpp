/*
 * Pins down how numbers turn into text and back: doubles written with fifteen significant digits,
 * doubles and 32-bit integers read strictly, optionally or with a fallback, and two whole-number
 * helpers for flooring and rounding. Three tables (writing, reading, integer) are each walked by
 * one helper, so the locale test can run the very same expectations again inside GermanLocale's
 * scope. The optional readers give an empty optional on bad text, the strict readers throw
 * ConvertError quoting the text, and the "Or" readers give the caller's fallback. A seeded random
 * round trip checks that writing, reading and writing again reproduces the same text.
 */
#include "core/ConvertError.h"
#include "core/NumberText.h"
#include "support/TiedChild.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace sorrelby;
using namespace std::string_view_literals;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kMax = std::numeric_limits<double>::max();

// The view's length is passed explicitly, so embedded NUL characters such as the one in u"12\0"sv
// stay in the QString instead of ending it.
QString q(std::u16string_view text)
{
    return QStringView(text.data(), static_cast<qsizetype>(text.size())).toString();
}

// Same value, NaN equal to NaN and zeros told apart by their sign.
bool sameDouble(double a, double b)
{
    // NaN is tested first because NaN == NaN is false; the sign check then separates 0.0 from
    // -0.0, which matters for rows like "-0" and "-1e-999" that must read as -0.0.
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    return a == b && std::signbit(a) == std::signbit(b);
}

struct WriteCase {
    double value;
    const char *text;
};

// Values built by arithmetic check that fifteen digits hide binary error: 0.1 + 0.2 is
// 0.30000000000000004 but writes "0.3". 9.999999999999999e14 rounds up at fifteen digits to 1E15,
// whose exponent 15 is past the fixed range.
const WriteCase kWriteCases[] = {
    {13, "13"},
    {106, "106"},
    {0.05, "0.05"},
    {0.3, "0.3"},
    {0.1 + 0.2, "0.3"},
    {0.3 * 3, "0.9"},
    {1.0 / 3, "0.333333333333333"},
    {2.0 / 3, "0.666666666666667"},
    {-0.5, "-0.5"},
    {0, "0"},
    {-0.0, "0"},
    {100, "100"},
    {1e14, "100000000000000"},
    {123456.789, "123456.789"},
    // Fixed notation down to exponent -5, exponent notation below.
    {0.00001, "0.00001"},
    {0.000015, "0.000015"},
    {-0.0000123456789012345, "-0.0000123456789012345"},
    {0.000001, "1E-6"},
    {1.5e-7, "1.5E-7"},
    {-2.5e-7, "-2.5E-7"},
    // Fixed notation up to exponent 14, the exponent taken after rounding.
    {1e15 - 1, "999999999999999"},
    {1e15, "1E15"},
    {9.999999999999999e14, "1E15"},
    {9.9999999999999999e-6, "0.00001"},
    {-99999999999999.9, "-99999999999999.9"},
    {-99999999999999.99, "-100000000000000"},
    {1.5e20, "1.5E20"},
    {123456789012345678.0, "1.23456789012346E17"},
    {kMax, "1.79769313486232E308"},
    {std::numeric_limits<double>::denorm_min(), "4.94065645841247E-324"},
    {-1e-300, "-1E-300"},
    {kNaN, "Nan"},
    {kInf, "+Inf"},
    {-kInf, "-Inf"},
};

struct ReadCase {
    std::u16string_view text;
    std::optional<double> value; // empty: not a number
};

// Trimming covers only codes 0..32 at the ends, so a no-break space, a byte-order mark, fullwidth
// or Arabic-Indic digits are rejected, and so are hexadecimal and "$" forms, which only the
// integer reader takes.
const ReadCase kReadCases[] = {
    {u"2.5", 2.5},
    {u"  2.5  ", 2.5},
    {u"1e3", 1000},
    {u"1E+3", 1000},
    {u"-2.5E-7", -2.5e-7},
    {u"+7", 7},
    {u"-0", -0.0},
    {u"0.30000000000000004", 0.30000000000000004},
    {u"0.333333333333333", 0.333333333333333},
    {u"1.7976931348623157e308", kMax},
    {u"4.94065645841247E-324", std::numeric_limits<double>::denorm_min()},
    // Codes 0..32 around the text are removed; CR, LF, tab and NUL included.
    {u"12\r", 12},
    {u"\t12\r\n", 12},
    {u"12\0"sv, 12},
    {u"1\0002"sv, std::nullopt},
    // Words in any letter case, with a sign.
    {u"Inf", kInf},
    {u"+Inf", kInf},
    {u"-INF", -kInf},
    {u"iNf", kInf},
    {u"Nan", kNaN},
    {u"-nan", kNaN},
    {u"NAN", kNaN},
    {u"Infinity", std::nullopt},
    {u"nan(1)", std::nullopt},
    {u"in", std::nullopt},
    // A digit on one side of the point is enough; none at all is not.
    {u".5", 0.5},
    {u"-.5", -0.5},
    {u"5.", 5},
    {u"5.e2", 500},
    {u".", std::nullopt},
    {u"-.", std::nullopt},
    {u"E5", std::nullopt},
    {u"e5", std::nullopt},
    {u".e5", std::nullopt},
    {u"5e", std::nullopt},
    {u"5e+", std::nullopt},
    // Beyond the range of doubles: the nearest finite double.
    {u"1e999", kMax},
    {u"-1e999", -kMax},
    {u"1.79769313486232E308", kMax},
    {u"1e-999", 0.0},
    {u"-1e-999", -0.0},
    {u"0e999999999999999999999", 0.0},
    // Everything else.
    {u"", std::nullopt},
    {u"   ", std::nullopt},
    {u"2,5", std::nullopt},
    {u"1,000.5", std::nullopt},
    {u"2.5x", std::nullopt},
    {u"2.5 x", std::nullopt},
    {u"1 2", std::nullopt},
    {u"+", std::nullopt},
    {u"+-1", std::nullopt},
    {u"--1", std::nullopt},
    {u"1.2.3", std::nullopt},
    {u"0x7FFFFFFF", std::nullopt},
    {u"$1F", std::nullopt},
    {u"\uFEFF12", std::nullopt},
    {u"12\u00A0", std::nullopt},
    {u"\uFF11\uFF12", std::nullopt},
    {u"\u0661\u0662", std::nullopt},
    {u"1\u00E9", std::nullopt},
    {u"\u00A012", std::nullopt},
};

struct IntegerCase {
    std::u16string_view text;
    std::optional<std::int32_t> value;
};

// Prefixes mark the base: "$", "x" and "0x" hexadecimal, "&" octal, "%" binary, with any sign
// before the prefix. "-$80000000" gives the int32 minimum while "$80000000" overflows. Leading
// space and tab are accepted here, but a trailing space, a trailing CR or a leading LF are not,
// unlike the double reader.
const IntegerCase kIntegerCases[] = {
    {u"0", 0},
    {u"-7", -7},
    {u"+5", 5},
    {u"007", 7},
    {u" \t42", 42},
    {u"2147483647", 2147483647},
    {u"-2147483648", std::numeric_limits<std::int32_t>::min()},
    {u"2147483648", std::nullopt},
    {u"-2147483649", std::nullopt},
    {u"99999999999999999999999999", std::nullopt},
    {u"$1F", 31},
    {u"-$1F", -31},
    {u"x1f", 31},
    {u"X1F", 31},
    {u"0x7FFFFFFF", 2147483647},
    {u"0X1f", 31},
    {u"-$80000000", std::numeric_limits<std::int32_t>::min()},
    {u"$80000000", std::nullopt},
    {u"$FFFFFFFF", std::nullopt},
    {u"&17", 15},
    {u"&17777777777", 2147483647},
    {u"&20000000000", std::nullopt},
    {u"%101", 5},
    {u"%1111111111111111111111111111111", 2147483647},
    {u"%10000000000000000000000000000000", std::nullopt},
    {u"&8", std::nullopt},
    {u"%2", std::nullopt},
    {u"1F", std::nullopt},
    {u"1.5", std::nullopt},
    {u"1e3", std::nullopt},
    {u"42 ", std::nullopt},
    {u"42\r", std::nullopt},
    {u"\n42", std::nullopt},
    {u"4\0002"sv, std::nullopt},
    {u"", std::nullopt},
    {u"  ", std::nullopt},
    {u"-", std::nullopt},
    {u"$", std::nullopt},
    {u"0x", std::nullopt},
    {u"$-1F", std::nullopt},
    {u"--1", std::nullopt},
    {u"0b1", std::nullopt},
    {u"\u0661\u0662", std::nullopt},
    {u"\uFEFF1", std::nullopt},
};

// Kept as a function so IgnoresACommaLocale can repeat the same checks under another locale.
void expectWritingTable()
{
    for (const WriteCase &c : kWriteCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(numberText(c.value).toStdString(), c.text);
    }
}

void expectReadingTable()
{
    for (const ReadCase &c : kReadCases) {
        const QString text = q(c.text);
        SCOPED_TRACE(text.toStdString());
        const std::optional<double> value = tryReadNumber(text);
        // ASSERT leaves the loop on a presence mismatch; otherwise the branch below could
        // dereference an empty c.value.
        ASSERT_EQ(value.has_value(), c.value.has_value());
        if (value) {
            EXPECT_TRUE(sameDouble(*value, *c.value)) << *value;
        }
    }
}

void expectIntegerTable()
{
    for (const IntegerCase &c : kIntegerCases) {
        const QString text = q(c.text);
        SCOPED_TRACE(text.toStdString());
        // Comparing the optionals checks presence and value at once.
        EXPECT_EQ(tryReadInteger(text), c.value);
    }
}

TEST(NumberText, WritesFifteenSignificantDigits) { expectWritingTable(); }

TEST(NumberText, ReadsNumbersAndRejectsEverythingElse) { expectReadingTable(); }

TEST(NumberText, WrittenTextReadsBackAsTheRoundedValue)
{
    // Fifteen significant digits survive text -> double -> text unchanged,
    // so the text of the value read back equals the text written.
    std::mt19937_64 engine(20240611);
    std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
    // Exponents from -310 to 308 reach subnormals and overflow to infinity; the infinite products
    // are skipped below.
    std::uniform_int_distribution<int> exponent(-310, 308);
    for (int i = 0; i < 20000; ++i) {
        const double value = mantissa(engine) * std::pow(10.0, exponent(engine));
        if (!std::isfinite(value))
            continue;
        const QString text = numberText(value);
        const std::optional<double> back = tryReadNumber(text);
        ASSERT_TRUE(back.has_value()) << text.toStdString();
        ASSERT_EQ(numberText(*back), text) << value;
        // Only normal values get the relative bound, because subnormals carry fewer significant
        // bits than fifteen decimal digits need.
        if (std::fabs(value) >= std::numeric_limits<double>::min()) {
            // Rounding to fifteen significant digits errs by at most half a unit in the fifteenth
            // digit; for a value with leading digit 1 that is 5e-15 of the value.
            ASSERT_LE(std::fabs(*back - value), std::fabs(value) * 5e-15) << text.toStdString();
        }
    }
    // Values whose fifteen-digit text reads back to the identical double, so plain equality is
    // expected.
    for (double exact : {0.3, 106.0, 0.05, -2.5e-7, 1e15 - 1, 1e15, 58.65, kMax}) {
        SCOPED_TRACE(exact);
        EXPECT_EQ(tryReadNumber(numberText(exact)), exact);
    }
    for (double special : {kInf, -kInf, kNaN})
        EXPECT_TRUE(sameDouble(*tryReadNumber(numberText(special)), special));
}

TEST(NumberText, HugeTextsReadWithoutHanging)
{
    // 2^20 ones exceed the double range, so the overflow rule gives kMax; the test also requires
    // such a read to finish.
    const QString digits(1 << 20, QLatin1Char('1'));
    EXPECT_EQ(tryReadNumber(digits), kMax);
    // A million threes after the point must still round to the same double as 1.0 / 3.
    EXPECT_EQ(tryReadNumber(QLatin1String("0.") + QString(1 << 20, QLatin1Char('3'))), 1.0 / 3);
    EXPECT_EQ(tryReadNumber(QLatin1String("1e") + digits), kMax);
    EXPECT_EQ(tryReadNumber(QLatin1String("1e-") + digits), 0.0);
    EXPECT_FALSE(tryReadNumber(digits + QLatin1Char('x')).has_value());
    // A long run of one non-ASCII character must be rejected, not read.
    EXPECT_FALSE(tryReadNumber(QString(1 << 20, QChar(0x263A))).has_value());
    // The same digits overflow int32, while 2^20 leading zeros before 7 read as 7, so leading
    // zeros never count toward overflow.
    EXPECT_FALSE(tryReadInteger(digits).has_value());
    EXPECT_FALSE(tryReadInteger(QString(1 << 20, QLatin1Char('0')) + QLatin1Char('x')).has_value());
    EXPECT_EQ(tryReadInteger(QString(1 << 20, QLatin1Char('0')) + QLatin1Char('7')), 7);
}

TEST(NumberText, StrictReadingThrowsWithTheQuotedText)
{
    // The strict reader trims like the optional one, so " 2.5 " is accepted.
    EXPECT_EQ(readNumber(QStringLiteral(" 2.5 ")), 2.5);
    EXPECT_EQ(readInteger(QStringLiteral("$1F")), 31);
    const struct {
        QString text;
        bool integer;
        const char *message;
    } failures[] = {
        {QStringLiteral("2,5"), false, "\"2,5\" is an invalid float"},
        {QStringLiteral(" x "), false, "\" x \" is an invalid float"},
        {QString(), false, "\"\" is an invalid float"},
        {QStringLiteral("1.5"), true, "\"1.5\" is an invalid integer"},
        {QStringLiteral("2147483648"), true, "\"2147483648\" is an invalid integer"},
    };
    for (const auto &f : failures) {
        SCOPED_TRACE(f.message);
        try {
            if (f.integer)
                readInteger(f.text);
            else
                readNumber(f.text);
            // Reached only when the call returned instead of throwing.
            ADD_FAILURE() << "no ConvertError";
        } catch (const ConvertError &error) {
            // The message quotes the text verbatim, surrounding spaces included, and what() must
            // carry the same words.
            EXPECT_EQ(error.message().toStdString(), f.message);
            EXPECT_STREQ(error.what(), f.message);
        }
    }
}

TEST(NumberText, FallbackReadingGivesTheFallbackOnlyOnFailure)
{
    EXPECT_EQ(readNumberOr(QStringLiteral("2.5x"), 13), 13);
    EXPECT_EQ(readNumberOr(QStringLiteral("0"), 13), 0);
    // "nan" is a valid read, so the fallback is not used; it replaces only unreadable text, not
    // non-finite values.
    EXPECT_TRUE(std::isnan(readNumberOr(QStringLiteral("nan"), 13)));
    EXPECT_EQ(readIntegerOr(QStringLiteral("1.5"), 30), 30);
    EXPECT_EQ(readIntegerOr(QStringLiteral("-250"), 30), -250);
}

TEST(IntegerText, ReadsDecimalAndPrefixedIntegers) { expectIntegerTable(); }

TEST(IntegerText, WritesPlainDecimal)
{
    EXPECT_EQ(integerText(0), QStringLiteral("0"));
    EXPECT_EQ(integerText(30), QStringLiteral("30"));
    EXPECT_EQ(integerText(-250), QStringLiteral("-250"));
    EXPECT_EQ(integerText(std::numeric_limits<std::int64_t>::min()),
              QStringLiteral("-9223372036854775808"));
}

// The expected values are the floor's low 32 bits, taken as signed: 2^32 + 5 gives 5, 2^31 gives
// the int32 minimum, -2^31 - 1 gives 2147483647, and 2^63 - 1024 gives -1024. Floors outside the
// 64-bit range, NaN and infinities give 0.
TEST(FloorToInt, TakesTheGreatestWholeNumberAndItsLow32Bits)
{
    const struct {
        double value;
        std::int32_t floor;
    } cases[] = {
        {2.999, 2},
        {-0.001, -1},
        {-2.5, -3},
        {-0.0, 0},
        {1e-300, 0},
        {-1e-300, -1},
        {2147483647.5, 2147483647},
        {4294967296.0 + 5, 5},
        {2147483648.0, std::numeric_limits<std::int32_t>::min()},
        {-2147483649.0, 2147483647},
        {9223372036854774784.0, -1024}, // largest double below 2^63
        {9223372036854775808.0, 0},     // 2^63: outside the 64-bit range
        {-9223372036854777856.0, 0},    // next double below -2^63
        {1e300, 0},
        {kNaN, 0},
        {kInf, 0},
        {-kInf, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(floorToInt(c.value), c.floor);
    }
}

// The expected results scale the value by 10^-d, round ties to even to a 64-bit integer and scale
// back: 58.6458 with d = -2 becomes 5864.58, then 5865, then 5865 * 0.01. Out-of-range values, NaN
// and infinities are expected as the int64 minimum times 10^d.
TEST(RoundToPowerOfTen, RoundsTiesToEvenOnTheNearestDivisor)
{
    constexpr double kLowest = -9223372036854775808.0;
    const struct {
        double value;
        int d;
        double result;
    } cases[] = {
        {2.5, 0, 2},
        {3.5, 0, 4},
        {-2.5, 0, -2},
        {0.5, 0, 0},
        {1.5, 0, 2},
        {-1.5, 0, -2},
        {-0.4, 0, 0},
        {2.4999999999999996, 0, 2},
        {58.6458, -2, 5865 * 0.01},
        {12.345678, -4, 123457 * 0.0001},
        {9223372036854774784.0, 0, 9223372036854774784.0},
        {9223372036854775808.0, 0, kLowest},
        {-9223372036854775808.0, 0, kLowest},
        {1e17, -2, kLowest * 0.01},
        {kNaN, 0, kLowest},
        {kInf, -2, kLowest * 0.01},
        {-kInf, -4, kLowest * 0.0001},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.value << " d=" << c.d);
        EXPECT_TRUE(sameDouble(roundToPowerOfTen(c.value, c.d), c.result))
            << roundToPowerOfTen(c.value, c.d);
    }
    // The product 5865 * 0.01 is not exactly 58.65, but its fifteen-digit text is.
    EXPECT_EQ(numberText(roundToPowerOfTen(58.6458, -2)), QStringLiteral("58.65"));
    EXPECT_EQ(numberText(roundToPowerOfTen(12.345678, -4)), QStringLiteral("12.3457"));
}

// Switches the C locale and Qt's default locale to German, whose decimal
// separator is ",", and restores both afterwards. Uses the system's
// de_DE.UTF-8 when it is generated; otherwise compiles it from the sources of
// Debian's `locales` package into a temporary directory found through LOCPATH.
class GermanLocale {
public:
    // previousQLocale is default-constructed before this body runs, so it already holds Qt's old
    // default when setDefault replaces it.
    GermanLocale()
    {
        if (const char *current = std::setlocale(LC_ALL, nullptr))
            previousCLocale = current;
        if (const char *path = std::getenv("LOCPATH"))
            previousLocPath = path;
        if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
            compileIntoTemporaryDirectory();
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }

    // Restores LOCPATH before the C locale so that setlocale resolves the old name against the old
    // search path, then deletes any compiled locale.
    ~GermanLocale()
    {
        QLocale::setDefault(previousQLocale);
        if (previousLocPath)
            setenv("LOCPATH", previousLocPath->c_str(), 1);
        else
            unsetenv("LOCPATH");
        std::setlocale(LC_ALL, previousCLocale.c_str());
        if (!directory.empty())
            std::filesystem::remove_all(directory);
    }

    // A copy would restore the locales twice and remove the same directory twice.
    GermanLocale(const GermanLocale &) = delete;
    GermanLocale &operator=(const GermanLocale &) = delete;

private:
    void compileIntoTemporaryDirectory()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "sorrelby-locale-XXXXXX").string();
        // mkdtemp rewrites the XXXXXX in place, hence the mutable buffer. On failure directory
        // stays empty, nothing is removed later, and the test's decimal-point assertion reports
        // the missing locale.
        if (!mkdtemp(pattern.data()))
            return;
        directory = pattern;
        const std::string locale = directory + "/de_DE.UTF-8";
        // localedef may report warnings through its exit status; whether the
        // locale works is checked by the caller.
        const pid_t localedef = sorrelby::testing::forkTiedChild();
        // Only the child sees 0: output goes to /dev/null, and if exec fails _exit ends it without
        // running the parent's exit handlers or flushing its buffers.
        if (localedef == 0) {
            const int nowhere = ::open("/dev/null", O_WRONLY);
            ::dup2(nowhere, STDOUT_FILENO);
            ::dup2(nowhere, STDERR_FILENO);
            ::execlp("localedef", "localedef", "-i", "de_DE", "-f", "UTF-8", locale.c_str(), nullptr);
            ::_exit(127);
        }
        // A negative result means no child was started; setlocale below then just fails.
        if (localedef > 0)
            ::waitpid(localedef, nullptr, 0);
        // LOCPATH must be set before setlocale so that the C library looks in the temporary
        // directory.
        setenv("LOCPATH", directory.c_str(), 1);
        std::setlocale(LC_ALL, "de_DE.UTF-8");
    }

    // Kept as "C" when the locale query returns null.
    std::string previousCLocale = "C";
    std::optional<std::string> previousLocPath;
    QLocale previousQLocale;
    std::string directory;
};

TEST(NumberText, IgnoresACommaLocale)
{
    {
        // The inner block ends GermanLocale's life before the final check, which then sees the
        // restored locale.
        GermanLocale german;
        // A "," decimal point proves that the German C locale really took effect.
        ASSERT_STREQ(std::localeconv()->decimal_point, ",")
            << "no German C locale: install Debian's `locales` package (for localedef)";
        ASSERT_EQ(QLocale().decimalPoint(), QStringLiteral(","));

        // The same tables must pass unchanged: neither writing nor reading may follow the locale's
        // separator.
        expectWritingTable();
        expectReadingTable();
        expectIntegerTable();
        EXPECT_EQ(numberText(2.5), QStringLiteral("2.5"));
        EXPECT_EQ(tryReadNumber(QStringLiteral("2.5")), 2.5);
    }
    EXPECT_STREQ(std::localeconv()->decimal_point, ".");
}

} // namespace
