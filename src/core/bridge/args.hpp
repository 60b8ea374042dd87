#pragma once
// Reading a command's arguments from its JSON object, in the order the command
// lists them; the first failing argument decides the error:
//   invalid args `serverId` for command `exec_command`: command exec_command missing required key serverId
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "records/json_read.hpp"
#include "records/server_config.hpp"
#include "util/json.hpp"
#include "util/result.hpp"

namespace kovrane::bridge {

template <class T>
Result<T> read_value(const Json& value);

template <>
inline Result<std::string> read_value<std::string>(const Json& value) {
    return records::json_read::string(value);
}
template <>
inline Result<bool> read_value<bool>(const Json& value) {
    return records::json_read::boolean(value);
}
template <>
inline Result<std::uint32_t> read_value<std::uint32_t>(const Json& value) {
    return records::json_read::u32(value);
}
template <>
inline Result<std::vector<std::string>> read_value<std::vector<std::string>>(const Json& value) {
    return records::json_read::string_list(value);
}
template <>
inline Result<records::ServerConfig> read_value<records::ServerConfig>(const Json& value) {
    return records::read_server_config(value);
}

template <class T>
Result<T> read_arg(std::string_view command, const Json& args, std::string_view key) {
    const auto invalid = [&](const std::string& detail) {
        return std::unexpected("invalid args `" + std::string(key) + "` for command `" + std::string(command) +
                               "`: " + detail);
    };
    const auto found = args.is_object() ? args.find(key) : args.end();
    if (!args.is_object() || found == args.end()) {
        return invalid("command " + std::string(command) + " missing required key " + std::string(key));
    }
    auto value = read_value<T>(*found);
    if (!value) return invalid(value.error());
    return value;
}

template <class... T>
Result<std::tuple<T...>> read_args(std::string_view command, const Json& args,
                                   const std::array<std::string_view, sizeof...(T)>& keys) {
    std::string error;
    std::size_t index = 0;
    // Each argument is read only while no earlier one has failed.
    auto next = [&]<class U>(std::type_identity<U>) -> U {
        const std::string_view key = keys[index++];
        if (!error.empty()) return U{};
        auto value = read_arg<U>(command, args, key);
        if (!value) {
            error = value.error();
            return U{};
        }
        return std::move(*value);
    };
    std::tuple<T...> values{next(std::type_identity<T>{})...};  // braces: evaluated left to right
    if (!error.empty()) return std::unexpected(error);
    return values;
}

}  // namespace kovrane::bridge
