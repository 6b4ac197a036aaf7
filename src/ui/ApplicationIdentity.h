#pragma once

class QIcon;

// The names the program goes by: "quorvel-client" for its paths (the
// per-user data directory, the desktop entry), "Quorvel Client" wherever a
// person reads it (the task bar, the title of a box that has none of its own);
// and the icon its windows show.
namespace ApplicationIdentity {

// Sets the application's name, display name, version and desktop file name.
// Safe to call before the application object exists.
void apply();

// The icon the window manager shows beside the window's title and in its
// task bar, 16 to 128 pixels.
QIcon windowIcon();

} // namespace ApplicationIdentity
