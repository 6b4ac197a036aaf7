#pragma once

class QIcon;

// The names the program goes by: "quorvel-client" for its paths (the
// per-user data directory, the desktop entry) and its windows' class, through
// which the task bar shows the desktop entry's "Quorvel Client"; window
// titles are the captions alone. And the icon its windows show.
namespace ApplicationIdentity {

// Sets the application's name, version and desktop file name.
// Safe to call before the application object exists.
void apply();

// The icon the window manager shows beside the window's title and in its
// task bar, 16 to 128 pixels.
QIcon windowIcon();

} // namespace ApplicationIdentity
