/*
 * Tests the json_read helpers. describe renders a JSON value as a type word followed by a quoted
 * or backticked literal, and the message builders wrap that description into "invalid type",
 * "invalid value" and "missing field" texts. Each reader either yields a typed value or fails with
 * one of those messages. The reader tests route every reader through as_json, so one parameterized
 * table with a Result<Json> expectation can compare both successes and exact error texts. This
 * works even though the readers return different native types. PrintTo and the name lambdas make
 * each failure report the case name.
 */
#include "records/json_read.hpp"
#include "util/result.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

namespace kovrane::records::json_read {
namespace {

// ---------------------------------------------------------------- describe

struct DescribeCase {
    // Also used as the gtest parameter name by the lambda below, so it must be unique within the
    // suite and made only of letters, digits and underscores.
    const char* name;
    // Built either from a C++ value or by Json::parse, so the table covers values made both ways,
    // such as a signed 80 and a parsed 70000.
    Json value;
    std::string expected;
};

// Failures name the case instead of dumping its bytes.
void PrintTo(const DescribeCase& c, std::ostream* os) { *os << c.name; }

class DescribeTest : public testing::TestWithParam<DescribeCase> {};

// The whole string must match. For example, StringEscapes passes an explicit length of 12 so the
// trailing NUL stays in the std::string. The expected text shows the NUL, quote, backslash,
// newline, carriage return and tab each written back as an escape.
TEST_P(DescribeTest, NamesTheValue) { EXPECT_EQ(describe(GetParam().value), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(
    JsonRead, DescribeTest,
    testing::Values(DescribeCase{"String", "22", "string \"22\""},
                    DescribeCase{"StringEscapes", std::string("q\"b\\n\nr\rt\tz\0", 12),
                                 R"(string "q\"b\\n\nr\rt\tz\0")"},
                    DescribeCase{"StringControlCharacters", "\x1b[0m\x7f\u0085", R"(string "\u{1b}[0m\u{7f}\u{85}")"},
                    DescribeCase{"StringApostropheAndUnicodeKept", "it's 한", "string \"it's 한\""},
                    DescribeCase{"Unsigned", Json::parse("70000"), "integer `70000`"},
                    DescribeCase{"UnsignedMax", Json::parse("18446744073709551615"), "integer `18446744073709551615`"},
                    DescribeCase{"Signed", Json::parse("-1"), "integer `-1`"},
                    DescribeCase{"SignedPositive", Json(std::int64_t{80}), "integer `80`"},
                    DescribeCase{"FloatWhole", Json::parse("22.0"), "floating point `22.0`"},
                    DescribeCase{"FloatFraction", Json::parse("12.5"), "floating point `12.5`"},
                    DescribeCase{"FloatShortestDigits", Json::parse("0.1"), "floating point `0.1`"},
                    DescribeCase{"FloatNegative", Json::parse("-0.5"), "floating point `-0.5`"},
                    DescribeCase{"FloatZero", Json::parse("0.0"), "floating point `0.0`"},
                    DescribeCase{"FloatLarge", Json::parse("1e20"), "floating point `1e20`"},
                    DescribeCase{"FloatLargeFraction", Json::parse("1.5e300"), "floating point `1.5e300`"},
                    DescribeCase{"FloatSmall", Json::parse("1e-7"), "floating point `1e-7`"},
                    DescribeCase{"FloatBelowExponentLimit", Json::parse("1e15"), "floating point `1000000000000000.0`"},
                    DescribeCase{"True", true, "boolean `true`"}, DescribeCase{"False", false, "boolean `false`"},
                    DescribeCase{"Null", nullptr, "null"}, DescribeCase{"Object", Json::parse(R"({"a":1})"), "map"},
                    DescribeCase{"Array", Json::parse("[1]"), "sequence"}),
    [](const auto& info) { return std::string(info.param.name); });

// The description is embedded unchanged, so -3 appears as integer `-3`. missing_field only
// backticks the name it is given.
TEST(JsonReadMessagesTest, ComposeFromTheDescription) {
    EXPECT_EQ(invalid_type(Json("x"), "u16"), "invalid type: string \"x\", expected u16");
    EXPECT_EQ(invalid_value(Json::parse("-3"), "u32"), "invalid value: integer `-3`, expected u32");
    EXPECT_EQ(missing_field("tags"), "missing field `tags`");
}

// ---------------------------------------------------------------- readers

// Every reader's result as JSON, so one table covers all of them.
using Reader = Result<Json> (*)(const Json&);

// Instantiated once per reader, each instantiation is an ordinary function that fits the Reader
// pointer type. It converts the reader's native value into Json so all readers share one table.
template <auto Read>
Result<Json> as_json(const Json& value) {
    auto result = Read(value);
    // Errors are forwarded with their text untouched, so the table compares the exact message.
    if (!result) {
        return std::unexpected(result.error());
    }
    // The requires test picks out readers returning an optional: an empty one becomes JSON null
    // and a present one its contained value. Only the branch matching the reader's result type is
    // instantiated.
    if constexpr (requires { result->has_value(); }) {
        return *result ? Json(**result) : Json(nullptr);
    } else {
        return Json(*result);
    }
}

struct ReaderCase {
    const char* name;
    Reader read;
    Json input;
    // Compared with ==, so a success must match the JSON value, an error must match the message
    // text, and a success never equals an error.
    Result<Json> expected;
};

// Failures name the case instead of dumping its bytes.
void PrintTo(const ReaderCase& c, std::ostream* os) { *os << c.name; }

class ReaderTest : public testing::TestWithParam<ReaderCase> {};

TEST_P(ReaderTest, AcceptsOnlyItsType) { EXPECT_EQ(GetParam().read(GetParam().input), GetParam().expected); }

// Lets table entries state an expected failure as error("...") instead of spelling out
// std::unexpected.
std::unexpected<std::string> error(std::string text) { return std::unexpected(std::move(text)); }

// Each constant fixes one reader into the shared Reader pointer type used by the table's read
// field.
constexpr Reader kString = as_json<string>;
constexpr Reader kBoolean = as_json<boolean>;
constexpr Reader kU16 = as_json<u16>;
constexpr Reader kU32 = as_json<u32>;
constexpr Reader kStringList = as_json<string_list>;
constexpr Reader kOptionalString = as_json<optional_string>;

// The table shows each reader's rules. u16 and u32 accept a signed integer in range (22) and
// report out-of-range integers such as 65536 or -1 as invalid value. A float, even the whole 22.0,
// and a digit string are invalid type. string_list reports the first bad element, so ["a",1,null]
// names integer `1`, not null. optional_string treats only null as absence.
INSTANTIATE_TEST_SUITE_P(
    JsonRead, ReaderTest,
    testing::Values(
        ReaderCase{"StringOk", kString, "abc", Json("abc")}, ReaderCase{"StringEmptyOk", kString, "", Json("")},
        ReaderCase{"StringFromNumber", kString, 5, error("invalid type: integer `5`, expected a string")},
        ReaderCase{"StringFromNull", kString, nullptr, error("invalid type: null, expected a string")},

        ReaderCase{"BooleanOk", kBoolean, false, Json(false)},
        ReaderCase{"BooleanFromString", kBoolean, "true", error("invalid type: string \"true\", expected a boolean")},
        ReaderCase{"BooleanFromNumber", kBoolean, 1, error("invalid type: integer `1`, expected a boolean")},

        ReaderCase{"U16Zero", kU16, Json::parse("0"), Json(0)},
        ReaderCase{"U16Max", kU16, Json::parse("65535"), Json(65535)},
        ReaderCase{"U16FromSignedInRange", kU16, Json(std::int64_t{22}), Json(22)},
        ReaderCase{"U16AboveMax", kU16, Json::parse("65536"), error("invalid value: integer `65536`, expected u16")},
        ReaderCase{"U16Negative", kU16, Json::parse("-1"), error("invalid value: integer `-1`, expected u16")},
        ReaderCase{"U16WholeFloat", kU16, Json::parse("22.0"),
                   error("invalid type: floating point `22.0`, expected u16")},
        ReaderCase{"U16DigitString", kU16, "22", error("invalid type: string \"22\", expected u16")},
        ReaderCase{"U16Null", kU16, nullptr, error("invalid type: null, expected u16")},
        ReaderCase{"U16Boolean", kU16, true, error("invalid type: boolean `true`, expected u16")},

        ReaderCase{"U32Max", kU32, Json::parse("4294967295"), Json(4294967295U)},
        ReaderCase{"U32AboveMax", kU32, Json::parse("4294967296"),
                   error("invalid value: integer `4294967296`, expected u32")},
        ReaderCase{"U32Negative", kU32, Json::parse("-30"), error("invalid value: integer `-30`, expected u32")},
        ReaderCase{"U32HugeFloat", kU32, Json::parse("1e20"),
                   error("invalid type: floating point `1e20`, expected u32")},
        ReaderCase{"U32Object", kU32, Json::object(), error("invalid type: map, expected u32")},

        ReaderCase{"ListOk", kStringList, Json::parse(R"(["a","b"])"), Json::parse(R"(["a","b"])")},
        ReaderCase{"ListEmpty", kStringList, Json::array(), Json::array()},
        ReaderCase{"ListFromString", kStringList, "a", error("invalid type: string \"a\", expected a sequence")},
        ReaderCase{"ListFromObject", kStringList, Json::object(), error("invalid type: map, expected a sequence")},
        ReaderCase{"ListWithNumber", kStringList, Json::parse(R"(["a",1,null])"),
                   error("invalid type: integer `1`, expected a string")},

        ReaderCase{"OptionalNull", kOptionalString, nullptr, Json(nullptr)},
        ReaderCase{"OptionalText", kOptionalString, "x", Json("x")},
        ReaderCase{"OptionalFromBoolean", kOptionalString, false,
                   error("invalid type: boolean `false`, expected a string")},
        ReaderCase{"OptionalFromArray", kOptionalString, Json::array(),
                   error("invalid type: sequence, expected a string")}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kovrane::records::json_read
