#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QAbstractButton;
class QAction;
class QLabel;
class QMenuBar;

// Alt mnemonics chosen when the captions are shown, as desktop toolkits
// choose them: within a group of siblings each caption gets its first letter
// or digit that no sibling has taken; a caption that marks its own keeps it.
// The language file's texts are never touched, only what the widgets show.
namespace Mnemonics {

// The captions of one group with an '&' before each one's mnemonic; a
// caption without a free letter stays as it is.
QStringList assign(const QStringList &captions);
// The caption as shown without its mnemonic marker ("&&" stays a literal '&').
QString withoutMarker(const QString &caption);

// The menu bar's titles as one group, and each menu's items as another, all the way down.
void applyToMenuBar(QMenuBar &bar);
// Labels whose buddies the mnemonic focuses; one group.
void applyToLabels(const QList<QLabel *> &labels);
// The labels and the buttons of one window as one group: no two share a letter.
void applyToWindow(const QList<QLabel *> &labels, const QList<QAbstractButton *> &buttons);

} // namespace Mnemonics
