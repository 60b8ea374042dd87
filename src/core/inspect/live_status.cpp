/*
 * Parses the status output and, when a previous run exists on the same session, replaces the CPU
 * figure with the share since that run.
 */
#include "inspect/live_status.hpp"

#include "inspect/cpu_times.hpp"
#include "inspect/status_parser.hpp"

namespace kovrane::inspect {

ServerStatus live_status(const ssh::SshConnection& connection, const std::string& output) {
    // One static instance serves every call, keeping a baseline per server id.
    static CpuSamples cpu_samples;
    ServerStatus status = parse_status(output, connection.config.id);
    if (auto times = status_cpu_times(output)) {
        if (auto live = cpu_samples.share_since_last(connection.config.id, connection.session, *times))
            status.cpu_percent = *live;
    }
    return status;
}

}  // namespace kovrane::inspect
