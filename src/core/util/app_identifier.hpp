#pragma once
// The application's identifier, written once: it names the per-user data folder
// (the known-hosts store, the web view's storage), the desktop program's
// single-instance socket and its credential-store service.
namespace kovrane {
inline constexpr char kAppIdentifier[] = "com.zelvar.velstrom";
}
