// Number text, read and written: any text either reads as a number or not;
// the text written for a number reads back, and writing that again gives the
// same text. Integers round-trip exactly.

#include "FuzzCheck.h"
#include "core/NumberText.h"

#include <QString>

#include <cmath>
#include <cstdint>
#include <cstring>

using namespace sorrelby;

namespace {

// The text written for a value reads back as a value whose text is the same:
// a settings value changes at most once, on its first write.
void checkWrittenTextIsStable(double value)
{
    const QString written = numberText(value);
    const auto back = tryReadNumber(written);
    FUZZ_CHECK(back.has_value());
    FUZZ_CHECK(numberText(*back) == written);
    FUZZ_CHECK(std::isnan(*back) == std::isnan(value));
    if (std::isinf(value))
        FUZZ_CHECK(*back == value);
}

void checkIntegerRoundTrip(std::int32_t value)
{
    FUZZ_CHECK(tryReadInteger(integerText(value)) == value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));

    // The reading forms agree.
    const auto number = tryReadNumber(text);
    const double orNaN = readNumberOr(text, std::nan(""));
    if (number) {
        FUZZ_CHECK(std::isnan(*number) ? std::isnan(orNaN) : orNaN == *number);
        checkWrittenTextIsStable(*number);
    } else {
        FUZZ_CHECK(std::isnan(orNaN));
    }

    const auto integer = tryReadInteger(text);
    FUZZ_CHECK(integer.value_or(-1) == readIntegerOr(text, -1));
    if (integer)
        checkIntegerRoundTrip(*integer);

    // The input's bytes as values, to reach every double and integer.
    if (size >= sizeof(double)) {
        double value;
        std::memcpy(&value, data, sizeof value);
        checkWrittenTextIsStable(value);
    }
    if (size >= sizeof(std::int32_t)) {
        std::int32_t value;
        std::memcpy(&value, data, sizeof value);
        checkIntegerRoundTrip(value);
    }
    return 0;
}
