#pragma once
// What the inspection commands answer: the status snapshot and the four
// listing records, written as JSON with their keys in a fixed order.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "util/json.hpp"

namespace kovrane::inspect {

struct ServerStatus {
    std::string id;
    double cpu_percent = 0;
    std::uint64_t memory_used = 0;
    std::uint64_t memory_total = 0;
    std::uint64_t disk_used = 0;
    std::uint64_t disk_total = 0;
    std::string uptime;
    std::array<double, 3> load_avg{0, 0, 0};
    std::string os_info;
    std::string hostname;
    std::string kernel;
    std::uint64_t net_rx = 0;
    std::uint64_t net_tx = 0;
    // Free bytes of the "/" filesystem for ordinary users: df's share of use
    // is used / (used + available), the reserved blocks left out.
    std::uint64_t disk_available = 0;

    bool operator==(const ServerStatus&) const = default;
};

struct ProcessInfo {
    std::uint32_t pid = 0;
    std::string user;
    double cpu = 0;
    double mem = 0;
    std::string command;
    std::uint64_t mem_bytes = 0;
    std::string time;

    bool operator==(const ProcessInfo&) const = default;
};

// `enabled`, `pid` and `memory` are not read from the listing: they are
// always false, null and null.
struct ServiceInfo {
    std::string name;
    std::string status;
    std::string description;

    bool operator==(const ServiceInfo&) const = default;
};

struct DiskInfo {
    std::string filesystem;
    std::string mount_point;
    std::uint64_t total = 0;
    std::uint64_t used = 0;
    std::uint64_t available = 0;
    double percent = 0;

    bool operator==(const DiskInfo&) const = default;
};

// Every port record is a listening TCP socket.
struct PortInfo {
    std::uint16_t port = 0;
    std::string process;
    std::uint32_t pid = 0;
    std::string address;

    bool operator==(const PortInfo&) const = default;
};

Json to_json(const ServerStatus& status);
Json to_json(const ProcessInfo& process);
Json to_json(const ServiceInfo& service);
Json to_json(const DiskInfo& disk);
Json to_json(const PortInfo& port);

// A float as JSON: a number, or null when it is not finite.
Json float_json(double value);

template <class Record>
Json to_json_array(const std::vector<Record>& records) {
    Json list = Json::array();
    for (const Record& record : records) list.push_back(to_json(record));
    return list;
}

}  // namespace kovrane::inspect
