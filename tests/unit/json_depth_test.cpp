// Text from outside the process is refused when nested deeper than any command
// needs, counting only brackets that are not inside strings.
#include <gtest/gtest.h>

#include "util/json.hpp"

namespace kovrane {
namespace {

std::string nested(int depth, const std::string& inner = "1") {
    return std::string(depth, '[') + inner + std::string(depth, ']');
}

TEST(UntrustedJson, RefusesNestingBeyondTheLimitOnly) {
    struct Case {
        std::string label;
        std::string text;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {"at the limit", nested(kMaxJsonDepth), true},
        {"one level deeper", nested(kMaxJsonDepth + 1), false},
        {"objects count as well", "{\"a\":" + nested(kMaxJsonDepth) + "}", false},
        {"brackets inside strings do not count", "{\"a\":\"" + std::string(1000, '[') + "\"}", true},
        {"an escaped quote does not end the string", R"({"a":"\"[[[[","b":1})", true},
        {"malformed text", "{\"a\":", false},
    };
    for (const auto& c : cases) EXPECT_EQ(!parse_untrusted_json(c.text).is_discarded(), c.accepted) << c.label;
}

}  // namespace
}  // namespace kovrane
