/*
 * Reads a ServerConfig from either a JSON object keyed by field name or a 14-element array in
 * declaration order. Both forms pass each key through read_server_key into a ServerFields of empty
 * slots, where take refuses to fill a slot twice. finish then moves the required slots into the
 * config, reports the first one missing, and turns absent optional text fields into none.
 * auth_method and root_method are internally tagged: read_tag picks the variant from the `type`
 * string first, and read_variant_fields then reads only the keys that variant uses.
 */
#include "records/server_config.hpp"

#include <array>
#include <span>
#include <string_view>
#include <utility>

#include "records/json_read.hpp"
#include "util/result.hpp"

namespace kovrane::records {

namespace {

std::string duplicate_field(std::string_view name) { return "duplicate field `" + std::string(name) + "`"; }

// Stores one key's value into its slot. A slot filled twice means the key was
// repeated, which is rejected rather than letting the last one win silently.
template <typename T, typename Reader>
Result<void> take(std::optional<T>& slot, std::string_view name, const Json& value, Reader read) {
    // Checked before reading, so a repeated key fails as "duplicate field `port`" even when its
    // second value would also be invalid.
    if (slot) {
        return std::unexpected(duplicate_field(name));
    }
    auto result = read(value);
    if (!result) {
        return std::unexpected(std::move(result.error()));
    }
    slot = std::move(*result);
    return {};
}

template <typename T>
Result<T> require(std::optional<T>& slot, std::string_view name) {
    if (!slot) {
        return std::unexpected(json_read::missing_field(name));
    }
    return std::move(*slot);
}

// For optional text keys an absent key and null both mean none.
std::optional<std::string> optional_or_none(std::optional<std::optional<std::string>>& slot) {
    // An absent key leaves the outer optional empty and a null value leaves the inner one empty;
    // either way the result is none.
    return slot ? std::move(*slot) : std::nullopt;
}

// For the auth names this gives "expected one of `Password`, `KeyFile`, `Both`".
std::string expected_variants(std::span<const std::string_view> names) {
    std::string out = "expected one of ";
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) {
            out.append(", ");
        }
        out.append("`").append(names[i]).append("`");
    }
    return out;
}

// Reads the `type` tag of an internally tagged enum and returns the index of
// the variant it names in `names`. The tag is settled before any of the
// variant's own keys are looked at, wherever it sits in the object.
Result<std::size_t> read_tag(const Json& value, std::string_view enum_name, std::span<const std::string_view> names) {
    // For example, an array given for auth_method fails as "invalid type: sequence, expected
    // internally tagged enum AuthMethod".
    if (!value.is_object()) {
        return std::unexpected(json_read::invalid_type(value, "internally tagged enum " + std::string(enum_name)));
    }
    const auto tag = value.find("type");
    if (tag == value.end()) {
        return std::unexpected(json_read::missing_field("type"));
    }
    // {"type": 1} fails as "invalid type: integer `1`, expected variant identifier".
    if (!tag->is_string()) {
        return std::unexpected(json_read::invalid_type(*tag, "variant identifier"));
    }
    const auto& variant = tag->get_ref<const std::string&>();
    // Matching is exact and case-sensitive: "password" gives "unknown variant `password`, expected
    // one of …".
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (variant == names[i]) {
            return i;
        }
    }
    return std::unexpected("unknown variant `" + variant + "`, " + expected_variants(names));
}

// The fields a variant may carry. Each variant reads the ones it declares;
// anything else in the object, the tag included, is skipped.
struct VariantFields {
    std::optional<std::string> password;
    std::optional<std::string> path;
    // Outer empty means the key was absent; inner empty means it was null.
    std::optional<std::optional<std::string>> passphrase;
};

Result<void> read_variant_fields(const Json& object, VariantFields& fields, bool wants_password, bool wants_key_file) {
    for (const auto& [key, value] : object.items()) {
        // A default-constructed Result<void> holds success, so keys the variant does not want pass
        // without error.
        Result<void> status;
        if (wants_password && key == "password") {
            status = take(fields.password, key, value, json_read::string);
        } else if (wants_key_file && key == "path") {
            status = take(fields.path, key, value, json_read::string);
        } else if (wants_key_file && key == "passphrase") {
            status = take(fields.passphrase, key, value, json_read::optional_string);
        }
        if (!status) {
            return status;
        }
    }
    return {};
}

// Index order matters: read_auth_method treats 0 as Password, 1 as KeyFile and anything else as
// Both.
constexpr std::array<std::string_view, 3> kAuthVariants = {"Password", "KeyFile", "Both"};

Result<AuthMethod> read_auth_method(const Json& value) {
    const auto variant = read_tag(value, "AuthMethod", kAuthVariants);
    if (!variant) {
        return std::unexpected(variant.error());
    }
    const bool is_password = *variant == 0;
    const bool is_key_file = *variant == 1;
    VariantFields fields;
    // Password and Both read password, while KeyFile and Both read path and passphrase;
    // {"type":"KeyFile","path":"k","password":"x"} ignores the password and yields KeyFileAuth
    // with path "k" and no passphrase.
    if (auto status = read_variant_fields(value, fields, !is_key_file, !is_password); !status) {
        return std::unexpected(std::move(status.error()));
    }
    if (is_password) {
        auto password = require(fields.password, "password");
        if (!password) {
            return std::unexpected(std::move(password.error()));
        }
        return PasswordAuth{std::move(*password)};
    }
    if (is_key_file) {
        auto path = require(fields.path, "path");
        if (!path) {
            return std::unexpected(std::move(path.error()));
        }
        return KeyFileAuth{std::move(*path), optional_or_none(fields.passphrase)};
    }
    // Both requires password before path, so when both are missing the password is the one
    // reported.
    auto password = require(fields.password, "password");
    if (!password) {
        return std::unexpected(std::move(password.error()));
    }
    auto path = require(fields.path, "path");
    if (!path) {
        return std::unexpected(std::move(path.error()));
    }
    return BothAuth{std::move(*password), std::move(*path), optional_or_none(fields.passphrase)};
}

// Indices 0 and 4 carry no fields; 1 to 3 each need a password, and 3 is reached through the
// default case.
constexpr std::array<std::string_view, 5> kRootVariants = {"SudoSame", "SudoPassword", "Su", "RootDirect", "None"};

Result<RootMethod> read_root_method(const Json& value) {
    const auto variant = read_tag(value, "RootMethod", kRootVariants);
    if (!variant) {
        return std::unexpected(variant.error());
    }
    // SudoSame and None return before any field is read, so extra keys in those objects are never
    // checked, even malformed ones.
    switch (*variant) {
        case 0:
            return SudoSame{};
        case 4:
            return NoRoot{};
        default:
            break;
    }
    VariantFields fields;
    if (auto status = read_variant_fields(value, fields, true, false); !status) {
        return std::unexpected(std::move(status.error()));
    }
    auto password = require(fields.password, "password");
    if (!password) {
        return std::unexpected(std::move(password.error()));
    }
    switch (*variant) {
        case 1:
            return SudoPassword{std::move(*password)};
        case 2:
            return SuRoot{std::move(*password)};
        default:
            return RootDirect{std::move(*password)};
    }
}

// Declaration order: also the order of the positional (array) form.
constexpr std::array<std::string_view, 14> kServerKeys = {
    "id",    "name", "host",  "port",         "username",  "auth_method", "root_method",
    "group", "tags", "color", "default_path", "jump_host", "timeout",     "keepalive"};

// Holds one slot per entry of kServerKeys, and an empty slot means the key has not been seen yet.
// The four doubly optional text fields tell an absent key from a null one until finish turns both
// into none.
struct ServerFields {
    std::optional<std::string> id, name, host, username;
    std::optional<std::uint16_t> port;
    std::optional<AuthMethod> auth_method;
    std::optional<RootMethod> root_method;
    std::optional<std::optional<std::string>> group, color, default_path, jump_host;
    std::optional<std::vector<std::string>> tags;
    std::optional<std::uint32_t> timeout, keepalive;
};

// Reads one key into `fields`; returns false for a key the record does not have.
Result<bool> read_server_key(ServerFields& f, std::string_view key, const Json& value) {
    Result<void> status;
    if (key == "id") {
        status = take(f.id, key, value, json_read::string);
    } else if (key == "name") {
        status = take(f.name, key, value, json_read::string);
    } else if (key == "host") {
        status = take(f.host, key, value, json_read::string);
    } else if (key == "port") {
        status = take(f.port, key, value, json_read::u16);
    } else if (key == "username") {
        status = take(f.username, key, value, json_read::string);
    } else if (key == "auth_method") {
        status = take(f.auth_method, key, value, read_auth_method);
    } else if (key == "root_method") {
        status = take(f.root_method, key, value, read_root_method);
    } else if (key == "group") {
        status = take(f.group, key, value, json_read::optional_string);
    } else if (key == "tags") {
        status = take(f.tags, key, value, json_read::string_list);
    } else if (key == "color") {
        status = take(f.color, key, value, json_read::optional_string);
    } else if (key == "default_path") {
        status = take(f.default_path, key, value, json_read::optional_string);
    } else if (key == "jump_host") {
        status = take(f.jump_host, key, value, json_read::optional_string);
    } else if (key == "timeout") {
        status = take(f.timeout, key, value, json_read::u32);
    } else if (key == "keepalive") {
        status = take(f.keepalive, key, value, json_read::u32);
    } else {
        // An unknown key returns false without its value being read, so any value there is
        // accepted.
        return false;
    }
    if (!status) {
        return std::unexpected(std::move(status.error()));
    }
    return true;
}

// Required keys are checked in declaration order, so the first missing one is
// the one reported. Nothing required is ever given a default.
Result<ServerConfig> finish(ServerFields& f) {
    ServerConfig config;
    std::string error;
    // After the first failure, later calls do nothing, so the error kept comes from the earliest
    // missing key in the order below; a record lacking both host and port reports "missing field
    // `host`".
    auto need = [&error](auto& slot, std::string_view name, auto& target) {
        if (!error.empty()) {
            return;
        }
        if (auto value = require(slot, name)) {
            target = std::move(*value);
        } else {
            error = std::move(value.error());
        }
    };
    need(f.id, "id", config.id);
    need(f.name, "name", config.name);
    need(f.host, "host", config.host);
    need(f.port, "port", config.port);
    need(f.username, "username", config.username);
    need(f.auth_method, "auth_method", config.auth_method);
    need(f.root_method, "root_method", config.root_method);
    // tags, timeout and keepalive have no default: each must be present, though an empty list or
    // zero is accepted.
    need(f.tags, "tags", config.tags);
    need(f.timeout, "timeout", config.timeout);
    need(f.keepalive, "keepalive", config.keepalive);
    if (!error.empty()) {
        return std::unexpected(std::move(error));
    }
    // These text fields may be absent or null; both end up as none.
    config.group = optional_or_none(f.group);
    config.color = optional_or_none(f.color);
    config.default_path = optional_or_none(f.default_path);
    config.jump_host = optional_or_none(f.jump_host);
    return config;
}

}  // namespace

Result<ServerConfig> read_server_config(const Json& value) {
    ServerFields fields;
    if (value.is_object()) {
        for (const auto& [key, item] : value.items()) {
            // A false result for an unknown key is not an error; only a failed read stops the
            // loop.
            if (auto known = read_server_key(fields, key, item); !known) {
                return std::unexpected(std::move(known.error()));
            }
        }
        return finish(fields);
    }
    if (value.is_array()) {
        // Positional form: every field must be present, optional ones as null.
        const std::size_t count = value.size();
        for (std::size_t i = 0; i < kServerKeys.size(); ++i) {
            if (i >= count) {
                return std::unexpected("invalid length " + std::to_string(count) +
                                       ", expected struct ServerConfig with 14 elements");
            }
            if (auto known = read_server_key(fields, kServerKeys[i], value[i]); !known) {
                return std::unexpected(std::move(known.error()));
            }
        }
        // Extra elements are checked only after all 14 have read cleanly: 15 elements give
        // "invalid length 15, expected fewer elements in array".
        if (count > kServerKeys.size()) {
            return std::unexpected("invalid length " + std::to_string(count) + ", expected fewer elements in array");
        }
        return finish(fields);
    }
    // Strings, numbers, booleans and null fail here, e.g. "invalid type: null, expected struct
    // ServerConfig".
    return std::unexpected(json_read::invalid_type(value, "struct ServerConfig"));
}

}  // namespace kovrane::records
