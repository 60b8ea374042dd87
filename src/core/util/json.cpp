#include "util/json.hpp"

namespace kovrane {

namespace {

// The deepest nesting of arrays and objects, counted outside strings; stops
// counting once past `limit`.
bool nesting_within(std::string_view text, int limit) {
    int depth = 0;
    bool in_string = false;
    bool escaped = false;
    for (const char c : text) {
        if (in_string) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

}  // namespace

Json parse_untrusted_json(std::string_view text) {
    if (!nesting_within(text, kMaxJsonDepth)) return Json(Json::value_t::discarded);
    return Json::parse(text, nullptr, false);
}

}  // namespace kovrane
