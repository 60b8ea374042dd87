/*
 * Sets and reads the close-to-tray flag held in AppState: set answers null, and get answers the
 * flag's current value as a JSON boolean.
 */
#include "handlers/window_commands.hpp"

#include "bridge/handler_support.hpp"

namespace kovrane::handlers {

using bridge::with_args;

void set_close_to_tray(std::string_view name, const Json& args, AppState& state, Reply reply) {
    with_args<bool>(name, args, reply, {"enabled"}, [&](bool enabled) {
        state.close_to_tray = enabled;
        reply(Json(nullptr));
    });
}

void get_close_to_tray(std::string_view, const Json&, AppState& state, Reply reply) {
    // The flag is atomic, so it is read here with load() and no lock.
    reply(Json(state.close_to_tray.load()));
}

}  // namespace kovrane::handlers
