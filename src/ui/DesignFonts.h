#pragma once

#include <QString>
#include <QStringView>

// The windows name the faces they were designed with (Arial, Courier New,
// Tahoma, ...). Each is drawn with an installed face of the same metrics, so
// captions keep their designed widths.

// The installed face for a designed one; a face without one is its own.
// The windows' fonts carry this name, not the designed one: before Qt tries
// the substitute of a name that is not installed, it asks fontconfig for
// that name's fallbacks, a search that slowed the start-up.
QString installedFace(QStringView designFamily);

// Maps the designed names to their installed faces for fonts made elsewhere
// by the designed name. Call it after the application object exists and
// before any window is built.
void installDesignFontSubstitutions();
