/*
 * Converts inspection records to JSON objects under the field names callers read. Every floating
 * value passes through float_json, which turns NaN or infinity into null because JSON has no such
 * numbers. Some fields are constants rather than data: a status is always online, a service always
 * has enabled false with null pid and memory, and a port is always TCP and LISTEN.
 */
#include "inspect/records.hpp"

#include <cmath>

namespace kovrane::inspect {

Json float_json(double value) { return std::isfinite(value) ? Json(value) : Json(nullptr); }

Json to_json(const ServerStatus& s) {
    Json load = Json::array();
    // Each load average becomes a number or null on its own.
    for (const double value : s.load_avg) load.push_back(float_json(value));
    return {{"id", s.id},
            {"online", true},
            {"cpu_percent", float_json(s.cpu_percent)},
            {"memory_used", s.memory_used},
            {"memory_total", s.memory_total},
            {"disk_used", s.disk_used},
            {"disk_total", s.disk_total},
            {"uptime", s.uptime},
            {"load_avg", std::move(load)},
            {"os_info", s.os_info},
            {"hostname", s.hostname},
            {"kernel", s.kernel},
            {"net_rx", s.net_rx},
            {"net_tx", s.net_tx},
            {"disk_available", s.disk_available}};
}

Json to_json(const ProcessInfo& p) {
    return {{"pid", p.pid},
            {"user", p.user},
            {"cpu", float_json(p.cpu)},
            {"mem", float_json(p.mem)},
            {"command", p.command},
            {"mem_bytes", p.mem_bytes},
            {"time", p.time}};
}

Json to_json(const ServiceInfo& s) {
    // enabled, pid and memory are fixed here; the record's other fields are not read for them.
    return {{"name", s.name}, {"status", s.status}, {"enabled", false},
            {"pid", nullptr}, {"memory", nullptr},  {"description", s.description}};
}

Json to_json(const DiskInfo& d) {
    return {{"filesystem", d.filesystem}, {"mount_point", d.mount_point},    {"total", d.total}, {"used", d.used},
            {"available", d.available},   {"percent", float_json(d.percent)}};
}

Json to_json(const PortInfo& p) {
    // Protocol and state are written as constants, not taken from the record.
    return {{"port", p.port}, {"protocol", "TCP"}, {"process", p.process},
            {"pid", p.pid},   {"state", "LISTEN"}, {"address", p.address}};
}

}  // namespace kovrane::inspect
