#pragma once

#include "lang/LangFile.h"
#include "ui/CaptionWalk.h"

// A window captioned straight from a language file, as the session does from its own.
inline void ApplyCaptions(const ComponentInventory &inventory, const QString &owner,
                          const LangFile &file, const QString &language)
{
    ApplyCaptions(inventory, owner, [&](const QString &key, const QString &current) {
        return std::optional<QString>(file.readValue(language, key, current));
    });
}
