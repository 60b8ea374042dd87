#pragma once
#include <QIcon>

namespace kovrane::desktop {

// The application's window icon, drawn at start so the binary needs no image files.
QIcon app_icon();

}  // namespace kovrane::desktop
