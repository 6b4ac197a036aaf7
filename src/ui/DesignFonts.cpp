/*
 * A fixed table pairs each designed face name with an installed face of matching metrics;
 * installedFace looks one name up in it, and installDesignFontSubstitutions registers every pair
 * with QFont.
 */
#include "ui/DesignFonts.h"

#include <QFont>

namespace {

struct FaceSubstitution {
    QStringView design;
    QStringView installed;
};

constexpr FaceSubstitution Substitutions[] = {
    {u"Arial", u"Liberation Sans"},
    {u"Times New Roman", u"Liberation Serif"},
    {u"Courier New", u"Liberation Mono"},
    {u"MS Sans Serif", u"Liberation Sans"},
    {u"Tahoma", u"Liberation Sans"},
    // Verdana is wide; DejaVu Sans shares its proportions.
    {u"Verdana", u"DejaVu Sans"},
};

} // namespace

QString installedFace(QStringView designFamily)
{
    for (const FaceSubstitution &face : Substitutions) {
        // Comparison is exact and case-sensitive, so "arial" finds no entry and comes back
        // unchanged.
        if (face.design == designFamily)
            return face.installed.toString();
    }
    return designFamily.toString();
}

void installDesignFontSubstitutions()
{
    for (const FaceSubstitution &face : Substitutions)
        QFont::insertSubstitution(face.design.toString(), face.installed.toString());
}
