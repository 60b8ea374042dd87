#pragma once
// The status snapshot with the live CPU share: every status run of a
// connection, from a page or from the history's sampler, takes the share since
// the run before it.
#include <string>

#include "inspect/records.hpp"
#include "ssh/connection.hpp"

namespace kovrane::inspect {

ServerStatus live_status(const ssh::SshConnection& connection, const std::string& output);

}  // namespace kovrane::inspect
