#pragma once
// Server secrets in the operating system's credential store, by reference.
// There is no fallback to a file: without a store the commands fail.
#include <QString>

#include <functional>
#include <optional>
#include <string>

#include "util/result.hpp"

namespace kovrane::desktop {

class Credentials {
public:
    using Done = std::function<void(Result<void>)>;
    using Loaded = std::function<void(Result<std::optional<QString>>)>;

    void store(const QString& reference, const QString& secret, Done done);
    // Nothing (not an error) when the reference has no secret.
    void load(const QString& reference, Loaded done);
    // Succeeds also when there was nothing to delete.
    void remove(const QString& reference, Done done);
};

}  // namespace kovrane::desktop
