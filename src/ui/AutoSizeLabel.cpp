#include "ui/AutoSizeLabel.h"

#include "ui/Mnemonics.h"

#include <QFontMetricsF>

#include <cmath>

AutoSizeLabel::AutoSizeLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
}

void AutoSizeLabel::setCaption(const QString &text)
{
    setText(text);
    resize(captionWidth(), height());
}

int AutoSizeLabel::captionWidth() const
{
    // With a buddy, an '&' marks the mnemonic and takes no room.
    const QString shown = buddy() ? Mnemonics::withoutMarker(text()) : text();
    return static_cast<int>(std::ceil(QFontMetricsF(font()).horizontalAdvance(shown)));
}
