#pragma once
// The status snapshot with the live CPU share: every status run of a
// connection, from a page or from the history's sampler, takes the share since
// the run before it.
#include <memory>
#include <string>

#include "inspect/records.hpp"

namespace kovrane::inspect {

// `connection` identifies the connection the output came from (its driver).
ServerStatus live_status(const std::string& server_id, const std::shared_ptr<const void>& connection,
                         const std::string& output);

}  // namespace kovrane::inspect
