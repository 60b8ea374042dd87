#pragma once
// Fixed identity of the desktop program; the identifier names the per-user data
// folder that the web view's storage and the known-hosts store live in.
#include <QString>

#include <filesystem>

#include "util/app_identifier.hpp"

namespace kovrane::desktop {

inline constexpr char kProductName[] = "Kovrane";
inline constexpr char kVersion[] = "1.1.0";
inline constexpr const char* kIdentifier = kAppIdentifier;
inline constexpr char kTrayTooltip[] = "Kovrane - 서버 관리";

// Names the application so that Qt's per-user locations end in the identifier.
void apply_identity();

// ~/.local/share/{identifier} (or under $XDG_DATA_HOME), created if missing;
// the same folder kovrane-bridge uses by default, so both trust the same host keys.
std::filesystem::path data_dir();
QString data_dir_qt();

}  // namespace kovrane::desktop
