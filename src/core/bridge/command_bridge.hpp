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

// Inline commands answer on the calling thread and never wait on remote work.
// Task commands return at once and answer later from a worker thread.
enum class Runs { Inline, Task };

struct Command {
    std::string_view name;
    Runs runs;
    // Reads the arguments, then answers (Inline) or starts the work (Task).
    void (*handler)(std::string_view name, const Json& args, AppState& state, Reply reply);
};

}  // namespace kovrane::bridge
