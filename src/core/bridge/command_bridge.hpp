#pragma once
// The command bridge: the one way in from the UI. A call names a command and
// passes one JSON object of arguments; the answer is one JSON value or an error
// string, delivered through `reply` exactly once. The handlers and the table
// that names them live in handlers/, which builds on these types.
#include <functional>
#include <string>
#include <string_view>

#include "bridge/app_state.hpp"
#include "util/json.hpp"
#include "util/result.hpp"

namespace kovrane::bridge {

using Answer = Result<Json>;
using Reply = std::function<void(Answer)>;

// Every command returns at once. Those that need no server (and those whose
// arguments are wrong, or whose server is not connected) answer before they
// return; the others answer later from another thread.
struct Command {
    std::string_view name;
    // Reads the arguments, then answers or starts the work.
    void (*handler)(std::string_view name, const Json& args, AppState& state, Reply reply);
};

}  // namespace kovrane::bridge
