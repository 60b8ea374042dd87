/*
 * Parses listening sockets from ss or netstat output into PortInfo records. The fourth column
 * gives address and port, and the last column gives the owner's name and pid. Lines whose port is
 * missing or 0 are dropped.
 */
#include "inspect/port_parser.hpp"

#include "inspect/tokens.hpp"

namespace kovrane::inspect {

namespace {

constexpr std::string_view kPidKey = "pid=";

// Length of the UTF-8 character that starts `text` (at least 1 when not empty).
std::size_t first_char_length(std::string_view text) {
    // Continuation bytes have 10 as their top bits, so "é" (0xC3 0xA9) gives 2.
    std::size_t length = text.empty() ? 0 : 1;
    while (length < text.size() && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) ++length;
    return length;
}

// ss names the owners as users:(("name",pid=1,fd=3),...); the first one counts.
std::string owner_name(std::string_view owner) {
    const std::size_t open = owner.find('"');
    // A last column without a quote, as netstat prints it, gives "unknown".
    if (open == std::string_view::npos) return "unknown";
    const std::size_t close = owner.find('"', open + 1);
    return std::string(
        owner.substr(open + 1, close == std::string_view::npos ? std::string_view::npos : close - open - 1));
}

std::uint32_t owner_pid(std::string_view owner) {
    const std::size_t key = owner.find(kPidKey);
    if (key == std::string_view::npos) return 0;
    std::string_view value = owner.substr(key + kPidKey.size());
    // Cuts at a later "pid=" and at the first comma: "pid=812,fd=3))" gives 812, and unparsable
    // text gives 0.
    value = value.substr(0, value.find(kPidKey));
    value = value.substr(0, value.find(','));
    return parse_u32(value).value_or(0);
}

}  // namespace

std::vector<PortInfo> parse_ports(std::string_view output) {
    std::vector<PortInfo> ports;
    const auto lines = non_empty_lines(output);
    // Starting at 1 skips the header line.
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const auto t = tokens(lines[i]);
        if (t.size() < 5) continue;
        const std::string_view endpoint = t[3];
        // rfind splits at the last colon, so "[::]:22" gives the address "[::]" and the port 22.
        const std::size_t colon = endpoint.rfind(':');
        const std::string_view address =
            colon == std::string_view::npos ? std::string_view() : endpoint.substr(0, colon);
        const std::string_view port_text =
            colon == std::string_view::npos ? endpoint.substr(first_char_length(endpoint)) : endpoint.substr(colon + 1);
        const std::uint16_t port = parse_u16(port_text).value_or(0);
        // Unparsable text, such as "*", also gives 0 and is dropped.
        if (port == 0) continue;
        ports.push_back({.port = port,
                         .process = owner_name(t.back()),
                         .pid = owner_pid(t.back()),
                         .address = std::string(address)});
    }
    return ports;
}

}  // namespace kovrane::inspect
