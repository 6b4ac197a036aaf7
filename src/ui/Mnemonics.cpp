/*
 * Chooses Alt mnemonics for groups of sibling captions and sets them on menus, labels and buttons.
 * The apply functions gather one group's plain captions, run assign, and show the marked text.
 * Each widget keeps its plain and marked caption in dynamic properties, so applying again starts
 * from the plain caption instead of adding a second marker.
 */
#include "ui/Mnemonics.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QVariant>

using namespace Qt::StringLiterals;

namespace {

// Dynamic properties that remember what a caption was before its mnemonic
// was added, so a caption set anew (a language switch) is told from one
// that still carries the marker added here.
constexpr char PlainProperty[] = "quorvelPlainCaption";
constexpr char MarkedProperty[] = "quorvelMarkedCaption";

// Where the caption's own mnemonic letter stands, or -1.
qsizetype ownMnemonic(const QString &caption)
{
    // The loop stops before the last character, so a trailing '&' marks nothing; "Save && &Quit"
    // skips the "&&" and returns 9, the index of Q.
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption.at(i) != u'&')
            continue;
        if (caption.at(i + 1) != u'&')
            return i + 1;
        ++i; // "&&" is a literal ampersand
    }
    return -1;
}

qsizetype freeLetter(const QString &caption, const QSet<QChar> &taken)
{
    // Skipping the character after each '&' keeps "&&" from counting; letters compare in lower
    // case, so "File" and "find" contend for f.
    for (qsizetype i = 0; i < caption.size(); ++i) {
        const QChar c = caption.at(i);
        if (c == u'&') {
            ++i;
            continue;
        }
        if (c.isLetterOrNumber() && !taken.contains(c.toLower()))
            return i;
    }
    return -1;
}

QString plainCaption(const QObject &object, const QString &shown)
{
    // A caption equal to the one marked here is still that marked form; any other text was set
    // anew and is itself plain.
    return shown == object.property(MarkedProperty).toString()
               ? object.property(PlainProperty).toString()
               : shown;
}

void remember(QObject &object, const QString &plain, const QString &marked)
{
    object.setProperty(PlainProperty, plain);
    object.setProperty(MarkedProperty, marked);
}

void applyToActions(const QList<QAction *> &actions)
{
    QList<QAction *> items;
    QStringList plain;
    for (QAction *action : actions) {
        if (action->isSeparator())
            continue;
        items.append(action);
        plain.append(plainCaption(*action, action->text()));
    }
    const QStringList marked = Mnemonics::assign(plain);
    // Separators were left out, so items, plain and marked line up by index; each submenu's items
    // form a group of their own.
    for (qsizetype i = 0; i < items.size(); ++i) {
        remember(*items.at(i), plain.at(i), marked.at(i));
        items.at(i)->setText(marked.at(i));
        if (QMenu *menu = items.at(i)->menu())
            applyToActions(menu->actions());
    }
}

} // namespace

namespace Mnemonics {

QStringList assign(const QStringList &captions)
{
    QSet<QChar> taken;
    for (const QString &caption : captions) {
        if (const qsizetype own = ownMnemonic(caption); own >= 0)
            taken.insert(caption.at(own).toLower());
    }
    // Own marks are collected first, so ["Find", "&File"] gives "F&ind": f is already taken when
    // Find is reached.
    QStringList marked = captions;
    for (QString &caption : marked) {
        if (ownMnemonic(caption) >= 0)
            continue;
        if (const qsizetype letter = freeLetter(caption, taken); letter >= 0) {
            taken.insert(caption.at(letter).toLower());
            caption.insert(letter, u'&');
        }
    }
    return marked;
}

QString withoutMarker(const QString &caption)
{
    QString plain;
    plain.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // A lone trailing '&' is kept; otherwise the '&' is dropped and the next character copied,
        // so "&&" gives one '&'.
        if (caption.at(i) == u'&' && i + 1 < caption.size())
            ++i;
        plain.append(caption.at(i));
    }
    return plain;
}

void applyToMenuBar(QMenuBar &bar)
{
    applyToActions(bar.actions());
}

void applyToLabels(const QList<QLabel *> &labels)
{
    applyToWindow(labels, {});
}

void applyToWindow(const QList<QLabel *> &labels, const QList<QAbstractButton *> &buttons)
{
    QStringList plain;
    for (const QLabel *label : labels)
        plain.append(plainCaption(*label, label->text()));
    for (const QAbstractButton *button : buttons)
        plain.append(plainCaption(*button, button->text()));
    const QStringList marked = assign(plain);
    for (qsizetype i = 0; i < labels.size(); ++i) {
        remember(*labels.at(i), plain.at(i), marked.at(i));
        // The width stays the plain caption's: the marker takes no room.
        labels.at(i)->setText(marked.at(i));
    }
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        // Buttons follow the labels in plain and marked.
        const qsizetype at = labels.size() + i;
        remember(*buttons.at(i), plain.at(at), marked.at(at));
        buttons.at(i)->setText(marked.at(at));
    }
}

} // namespace Mnemonics
