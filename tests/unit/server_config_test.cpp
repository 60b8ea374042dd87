/*
 * Tests read_server_config, which turns a Json record into a ServerConfig or into one exact error
 * message. Every case copies base_record, applies an Edit (a function that changes the Json in
 * place), then either checks fields of the result or compares the error text. The Edit builders
 * compose: both runs its two edits in order, so a case such as both(set(...), to_array()) must
 * change keys before the record becomes an array. Accepted and rejected cases form two
 * value-parameterised suites, and each test's name comes from its case's name field.
 */
#include "records/server_config.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

namespace kovrane::records {
namespace {

// A complete record in declaration order; each case edits a copy.
Json base_record() {
    // Key order in this literal matters: to_array copies values in stored order, so these 14
    // values are the positional form. The rejected cases about which bad key comes first in the
    // document also depend on where each key sits.
    return Json::parse(R"({
        "id": "srv-1",
        "name": "Web",
        "host": "10.0.0.5",
        "port": 22,
        "username": "admin",
        "auth_method": {"type": "Password", "password": "pw"},
        "root_method": {"type": "SudoSame"},
        "group": "prod",
        "tags": ["web", "eu"],
        "color": "#ff0000",
        "default_path": "/var/www",
        "jump_host": "bastion",
        "timeout": 10,
        "keepalive": 30
    })");
}

using Edit = std::function<void(Json&)>;

// Replacing a key that is already present keeps its place in the document order, and the cases
// about which bad value comes first rely on that.
Edit set(std::string key, Json value) {
    return [key = std::move(key), value = std::move(value)](Json& record) { record[key] = value; };
}

// The names are copied into strings because the pointers may not outlive the call. move_last, for
// one, passes c_str() of a parameter that is destroyed when move_last returns, long before the
// Edit runs.
Edit erase(std::initializer_list<const char*> keys) {
    std::vector<std::string> names(keys.begin(), keys.end());
    return [names](Json& record) {
        for (const auto& name : names) {
            record.erase(name);
        }
    };
}

// Nesting gives longer chains in left-to-right order: both(both(a, b), both(c, d)) applies a, b,
// c, d. The lambda holds copies of both edits, so the result owns everything it calls.
Edit both(Edit first, Edit second) {
    return [first, second](Json& record) {
        first(record);
        second(record);
    };
}

// Moves `key` to the end of the document with a new value.
Edit move_last(std::string key, Json value) { return both(erase({key.c_str()}), set(key, std::move(value))); }

// The positional form: the same values as an array in declaration order.
Edit to_array() {
    // Iterating an object visits its values, not its keys, so a 14-key record becomes a 14-element
    // array in key order. The keys are lost, which is why every key edit has to run first.
    return [](Json& record) {
        Json values = Json::array();
        for (const auto& value : record) {
            values.push_back(value);
        }
        record = std::move(values);
    };
}

// Lets a case give a value as JSON text, so 22.0 stays a floating-point number, -1 stays a
// negative integer and nested arrays or objects keep their shape.
Json parse(const char* text) { return Json::parse(text); }

// ---------------------------------------------------------------- accepted

struct AcceptCase {
    // Printed on failure by PrintTo and used as the test-name suffix by the generator at the end
    // of the instantiation, so it must be unique and valid in a test name.
    const char* name;
    Edit edit;
    // Runs only after the read has succeeded and asserts what the edit should have produced.
    std::function<void(const ServerConfig&)> check;
};

// Failures name the case instead of dumping its bytes.
void PrintTo(const AcceptCase& c, std::ostream* os) { *os << c.name; }

class ReadServerConfigAcceptTest : public testing::TestWithParam<AcceptCase> {};

TEST_P(ReadServerConfigAcceptTest, ReadsTheRecord) {
    Json record = base_record();
    GetParam().edit(record);
    const auto config = read_server_config(record);
    // Stopping here keeps check from dereferencing an empty result and prints the reader's error
    // message instead.
    ASSERT_TRUE(config.has_value()) << config.error();
    GetParam().check(*config);
}

// The values base_record holds, field by field. Cases whose edit must not change the outcome also
// use it, such as unknown keys or the positional form.
void expect_base_fields(const ServerConfig& c) {
    EXPECT_EQ(c.id, "srv-1");
    EXPECT_EQ(c.name, "Web");
    EXPECT_EQ(c.host, "10.0.0.5");
    EXPECT_EQ(c.port, 22);
    EXPECT_EQ(c.username, "admin");
    // Asserted before std::get, so a different alternative ends the check instead of throwing
    // std::bad_variant_access.
    ASSERT_TRUE(std::holds_alternative<PasswordAuth>(c.auth_method));
    EXPECT_EQ(std::get<PasswordAuth>(c.auth_method).password, "pw");
    EXPECT_TRUE(std::holds_alternative<SudoSame>(c.root_method));
    EXPECT_EQ(c.group, "prod");
    EXPECT_EQ(c.tags, (std::vector<std::string>{"web", "eu"}));
    EXPECT_EQ(c.color, "#ff0000");
    EXPECT_EQ(c.default_path, "/var/www");
    EXPECT_EQ(c.jump_host, "bastion");
    EXPECT_EQ(c.timeout, 10U);
    EXPECT_EQ(c.keepalive, 30U);
}

// Absent optional keys and null optional keys must both come out as std::nullopt.
void expect_no_optionals(const ServerConfig& c) {
    EXPECT_EQ(c.group, std::nullopt);
    EXPECT_EQ(c.color, std::nullopt);
    EXPECT_EQ(c.default_path, std::nullopt);
    EXPECT_EQ(c.jump_host, std::nullopt);
}

// The requires-expressions decide at compile time which members Auth has. One helper therefore
// serves every auth alternative: it compares password when Auth has one, and path together with
// passphrase when it has a path.
template <typename Auth>
std::function<void(const ServerConfig&)> expect_auth(Auth expected) {
    return [expected](const ServerConfig& c) {
        ASSERT_TRUE(std::holds_alternative<Auth>(c.auth_method));
        const auto& auth = std::get<Auth>(c.auth_method);
        if constexpr (requires { auth.password; }) {
            EXPECT_EQ(auth.password, expected.password);
        }
        if constexpr (requires { auth.path; }) {
            EXPECT_EQ(auth.path, expected.path);
            EXPECT_EQ(auth.passphrase, expected.passphrase);
        }
    };
}

// Alternatives without a password, such as NoRoot, are checked only for which alternative is held.
template <typename Root>
std::function<void(const ServerConfig&)> expect_root(Root expected) {
    return [expected](const ServerConfig& c) {
        ASSERT_TRUE(std::holds_alternative<Root>(c.root_method));
        if constexpr (requires { expected.password; }) {
            EXPECT_EQ(std::get<Root>(c.root_method).password, expected.password);
        }
    };
}

// A no-op edit, so the Complete case reads base_record as written.
const Edit kUnchanged = [](Json&) {};

// These cases accept optional keys that are absent or null, an empty tag list, a port of 65535, a
// zero timeout and keepalive, and unknown top-level keys of any shape. They also accept keys of
// other auth or root variants, even with wrong types, a type key at any position in the variant
// object, and the positional array form with its optionals given as null.
INSTANTIATE_TEST_SUITE_P(
    ServerConfig, ReadServerConfigAcceptTest,
    testing::Values(
        AcceptCase{"Complete", kUnchanged, expect_base_fields},
        AcceptCase{"OptionalKeysAbsent", erase({"group", "color", "default_path", "jump_host"}), expect_no_optionals},
        AcceptCase{"OptionalKeysNull",
                   both(both(set("group", nullptr), set("color", nullptr)),
                        both(set("default_path", nullptr), set("jump_host", nullptr))),
                   expect_no_optionals},
        AcceptCase{"EmptyTags", set("tags", Json::array()), [](const ServerConfig& c) { EXPECT_TRUE(c.tags.empty()); }},
        AcceptCase{"HighestPort", set("port", 65535), [](const ServerConfig& c) { EXPECT_EQ(c.port, 65535); }},
        AcceptCase{"ZeroTimeoutAndKeepalive", both(set("timeout", 0), set("keepalive", 0)),
                   [](const ServerConfig& c) {
                       // Zero is accepted and kept as zero, not rejected or replaced.
                       EXPECT_EQ(c.timeout, 0U);
                       EXPECT_EQ(c.keepalive, 0U);
                   }},
        AcceptCase{"UnknownKeysIgnored",
                   both(both(set("db_user", "root"), set("db_password", nullptr)),
                        set("db_use_socket", parse(R"({"nested": [1, 2.5, true]})"))),
                   expect_base_fields},
        AcceptCase{"KeyFileWithoutPassphrase", set("auth_method", parse(R"({"type":"KeyFile","path":"/k"})")),
                   expect_auth(KeyFileAuth{"/k", std::nullopt})},
        AcceptCase{"KeyFileNullPassphrase",
                   set("auth_method", parse(R"({"type":"KeyFile","path":"/k","passphrase":null})")),
                   expect_auth(KeyFileAuth{"/k", std::nullopt})},
        AcceptCase{"KeyFileWithPassphrase",
                   set("auth_method", parse(R"({"path":"/k","passphrase":"s","type":"KeyFile"})")),
                   expect_auth(KeyFileAuth{"/k", "s"})},
        AcceptCase{"BothMethods", set("auth_method", parse(R"({"type":"Both","password":"pw","path":"/k"})")),
                   expect_auth(BothAuth{"pw", "/k", std::nullopt})},
        AcceptCase{"OtherVariantsKeysIgnored",
                   set("auth_method", parse(R"({"type":"Password","password":"pw","path":5,"x":[]})")),
                   expect_auth(PasswordAuth{"pw"})},
        AcceptCase{"SudoPassword", set("root_method", parse(R"({"type":"SudoPassword","password":"s"})")),
                   expect_root(SudoPassword{"s"})},
        AcceptCase{"Su", set("root_method", parse(R"({"type":"Su","password":"r"})")), expect_root(SuRoot{"r"})},
        AcceptCase{"RootDirect", set("root_method", parse(R"({"type":"RootDirect","password":"r"})")),
                   expect_root(RootDirect{"r"})},
        AcceptCase{"NoRootWithExtraKeys", set("root_method", parse(R"({"type":"None","password":5})")),
                   expect_root(NoRoot{})},
        AcceptCase{"PositionalForm", to_array(), expect_base_fields},
        AcceptCase{"PositionalFormWithNulls",
                   both(both(set("group", nullptr), set("color", nullptr)),
                        both(both(set("default_path", nullptr), set("jump_host", nullptr)), to_array())),
                   expect_no_optionals}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- rejected

struct RejectCase {
    // The complete expected message, compared for equality, so any change in the reader's wording
    // breaks these cases.
    const char* name;
    Edit edit;
    std::string error;
};

// Failures name the case instead of dumping its bytes.
void PrintTo(const RejectCase& c, std::ostream* os) { *os << c.name; }

class ReadServerConfigRejectTest : public testing::TestWithParam<RejectCase> {};

// Only one message comes back, and the cases below fix which error wins when several apply.
TEST_P(ReadServerConfigRejectTest, ReportsTheFirstError) {
    Json record = base_record();
    GetParam().edit(record);
    const auto config = read_server_config(record);
    ASSERT_FALSE(config.has_value());
    EXPECT_EQ(config.error(), GetParam().error);
}

// Replaces the whole record, so a case can pass a string, null or empty object where an object
// with fields is expected.
Edit replace_all(Json value) {
    return [value = std::move(value)](Json& record) { record = value; };
}

// Erases array elements from the end by index, so it suits only a record already turned into an
// array. After to_array, dropping 11 of the 14 elements leaves 3.
Edit drop_last_elements(std::size_t count) {
    return [count](Json& record) {
        for (std::size_t i = 0; i < count; ++i) {
            record.erase(record.size() - 1);
        }
    };
}

// The variant list worded as the root-method error message gives it, in that order.
const std::string kRootVariants = "expected one of `SudoSame`, `SudoPassword`, `Su`, `RootDirect`, `None`";

// Missing fields are reported in declaration order, so erasing keepalive, tags and port reports
// port. A bad value beats a missing key wherever it sits, and of two bad values the one earlier in
// the document wins, which move_last reverses. The variant type is read before its fields, so an
// unknown type is reported ahead of a bad password. The positional form needs exactly 14 elements,
// and a dropped optional shifts later values into the wrong slots.
INSTANTIATE_TEST_SUITE_P(
    ServerConfig, ReadServerConfigRejectTest,
    testing::Values(
        RejectCase{"NotAnObject", replace_all("srv-1"), "invalid type: string \"srv-1\", expected struct ServerConfig"},
        RejectCase{"Null", replace_all(nullptr), "invalid type: null, expected struct ServerConfig"},
        RejectCase{"MissingTags", erase({"tags"}), "missing field `tags`"},
        RejectCase{"NullTags", set("tags", nullptr), "invalid type: null, expected a sequence"},
        RejectCase{"FirstMissingInDeclarationOrder", erase({"keepalive", "tags", "port"}), "missing field `port`"},
        RejectCase{"MissingTimeoutBeforeKeepalive", erase({"keepalive", "timeout"}), "missing field `timeout`"},
        RejectCase{"EmptyObject", replace_all(Json::object()), "missing field `id`"},
        RejectCase{"BadValueBeatsMissingKey", both(erase({"id"}), set("keepalive", "30")),
                   "invalid type: string \"30\", expected u32"},
        RejectCase{"PortAsString", set("port", "22"), "invalid type: string \"22\", expected u16"},
        RejectCase{"PortAsFloat", set("port", parse("22.0")), "invalid type: floating point `22.0`, expected u16"},
        RejectCase{"PortTooLarge", set("port", parse("65536")), "invalid value: integer `65536`, expected u16"},
        RejectCase{"NegativeTimeout", set("timeout", parse("-1")), "invalid value: integer `-1`, expected u32"},
        RejectCase{"GroupNotText", set("group", 5), "invalid type: integer `5`, expected a string"},
        RejectCase{"TagNotText", set("tags", parse(R"(["web", false])")),
                   "invalid type: boolean `false`, expected a string"},
        RejectCase{"TwoBadKeysFirstInDocument", both(set("port", "22"), set("timeout", parse("-1"))),
                   "invalid type: string \"22\", expected u16"},
        RejectCase{"TwoBadKeysOtherOrder", both(set("timeout", parse("-1")), move_last("port", "22")),
                   "invalid value: integer `-1`, expected u32"},

        RejectCase{"AuthNotAnObject", set("auth_method", "password"),
                   "invalid type: string \"password\", expected internally tagged enum AuthMethod"},
        RejectCase{"AuthWithoutType", set("auth_method", parse(R"({"password":"pw"})")), "missing field `type`"},
        RejectCase{"AuthTypeNotText", set("auth_method", parse(R"({"type":0,"password":"pw"})")),
                   "invalid type: integer `0`, expected variant identifier"},
        RejectCase{"AuthTypeWrongCase", set("auth_method", parse(R"({"type":"password","password":"pw"})")),
                   "unknown variant `password`, expected one of `Password`, `KeyFile`, `Both`"},
        RejectCase{"AuthTypeDecidedBeforeFields", set("auth_method", parse(R"({"password":1,"type":"Pw"})")),
                   "unknown variant `Pw`, expected one of `Password`, `KeyFile`, `Both`"},
        RejectCase{"PasswordWithoutPassword", set("auth_method", parse(R"({"type":"Password"})")),
                   "missing field `password`"},
        RejectCase{"KeyFileWithoutPath", set("auth_method", parse(R"({"type":"KeyFile","password":"pw"})")),
                   "missing field `path`"},
        RejectCase{"KeyFileBadPassphrase",
                   set("auth_method", parse(R"({"type":"KeyFile","path":"/k","passphrase":7})")),
                   "invalid type: integer `7`, expected a string"},
        RejectCase{"BothMissingPasswordFirst", set("auth_method", parse(R"({"type":"Both"})")),
                   "missing field `password`"},
        RejectCase{"BothMissingPath", set("auth_method", parse(R"({"type":"Both","password":"pw"})")),
                   "missing field `path`"},
        RejectCase{"BothFirstBadFieldInDocument",
                   set("auth_method", parse(R"({"type":"Both","path":[],"password":null})")),
                   "invalid type: sequence, expected a string"},

        RejectCase{"RootNull", set("root_method", nullptr),
                   "invalid type: null, expected internally tagged enum RootMethod"},
        RejectCase{"RootDirectWithoutPassword", set("root_method", parse(R"({"type":"RootDirect"})")),
                   "missing field `password`"},
        RejectCase{"RootTypeUsesWireName", set("root_method", parse(R"({"type":"SuRoot","password":"r"})")),
                   "unknown variant `SuRoot`, " + kRootVariants},
        RejectCase{"SudoPasswordNotText", set("root_method", parse(R"({"type":"SudoPassword","password":1})")),
                   "invalid type: integer `1`, expected a string"},

        RejectCase{"PositionalTooShort", both(to_array(), drop_last_elements(11)),
                   "invalid length 3, expected struct ServerConfig with 14 elements"},
        RejectCase{"PositionalOptionalNotSkipped", both(erase({"group"}), to_array()),
                   "invalid type: sequence, expected a string"},
        RejectCase{"PositionalTooLong", both(to_array(), [](Json& r) { r.push_back(1); }),
                   "invalid length 15, expected fewer elements in array"},
        RejectCase{"PositionalBadElement", both(set("port", "22"), to_array()),
                   "invalid type: string \"22\", expected u16"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kovrane::records
