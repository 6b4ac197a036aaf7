/*
 * Walks a window's component inventory and, for each visible text of each component, asks a
 * visitor for a replacement under a key built from the owner and the component's name. Components
 * are taken in the inventory's order. The kind string picks which text is read (label, button,
 * action, group title, window title, combo items, grid column titles), and the object must also
 * cast to the matching Qt class, or the component is passed over. ApplyCaptions writes back what
 * the visitor returns; captionKeys runs the same walk with a visitor that only records keys, so it
 * lists exactly what ApplyCaptions would ask for.
 */
#include "ui/CaptionWalk.h"

#include "session/ClientSession.h"
#include "ui/AutoSizeLabel.h"
#include "ui/ComponentInventory.h"
#include "ui/DataGrid.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QWidget>

#include <functional>
#include <optional>

namespace {

using namespace Qt::StringLiterals;

// Only a returned text is written back; an empty optional leaves the component untouched, which is
// how captionKeys walks without changing anything.
template <typename Setter> void replaceText(const std::optional<QString> &text, Setter set)
{
    if (text)
        set(*text);
}

// Kinds whose caption stays as it is when the hint says "NULL".
bool honoursNullHint(const QString &kind)
{
    // Buttons, bit buttons, radio buttons and data grids are walked whatever their hint says;
    // every other kind whose hint contains "NULL" anywhere, matched case-sensitively, is skipped.
    return kind != u"TButton"_s && kind != u"TBitBtn"_s && kind != u"TRadioButton"_s &&
           kind != u"TDBGrid"_s;
}

void visitComboItems(QComboBox &combo, const QString &key, const CaptionVisitor &visit)
{
    // One key per item held now, numbered from zero: a combo named Box1 on Form1 with two items
    // gives Form1_Box1Item0 and Form1_Box1Item1. Items added later have no key until the next
    // walk.
    for (int j = 0; j < combo.count(); ++j)
        replaceText(visit(key + u"Item"_s + QString::number(j), combo.itemText(j)),
                    [&](const QString &text) { combo.setItemText(j, text); });
}

void visitGridTitles(DataGrid &grid, const QString &key, const CaptionVisitor &visit)
{
    // Column titles are keyed by index, so a stored title follows the column position, not the
    // column's field.
    for (int k = 0; k < grid.columnCount(); ++k)
        replaceText(visit(key + u"Column"_s + QString::number(k), grid.columnTitle(k)),
                    [&](const QString &text) { grid.setColumnTitle(k, text); });
}

// Visits the texts of one component; kinds are matched exactly, as named.
void visitComponent(const Component &component, const QString &key, const CaptionVisitor &visit)
{
    QObject *object = component.object.data();
    const QString &kind = component.kind;
    if (kind == u"TLabel"_s || kind == u"TStaticText"_s) {
        // AutoSizeLabel is tried first because it is also a QLabel; its setCaption widens the
        // label to the new text as well as setting it.
        if (auto *autoSized = qobject_cast<AutoSizeLabel *>(object))
            replaceText(visit(key, autoSized->text()),
                        [&](const QString &text) { autoSized->setCaption(text); });
        else if (auto *label = qobject_cast<QLabel *>(object))
            replaceText(visit(key, label->text()),
                        [&](const QString &text) { label->setText(text); });
    } else if (kind == u"TButton"_s || kind == u"TBitBtn"_s || kind == u"TCheckBox"_s ||
               kind == u"TRadioButton"_s) {
        if (auto *button = qobject_cast<QAbstractButton *>(object))
            replaceText(visit(key, button->text()),
                        [&](const QString &text) { button->setText(text); });
    } else if (kind == u"TMenuItem"_s) {
        if (auto *action = qobject_cast<QAction *>(object))
            replaceText(visit(key, action->text()),
                        [&](const QString &text) { action->setText(text); });
    } else if (kind == u"TGroupBox"_s) {
        if (auto *group = qobject_cast<QGroupBox *>(object))
            replaceText(visit(key, group->title()),
                        [&](const QString &text) { group->setTitle(text); });
    } else if (kind == u"TForm"_s) {
        // A TForm component's window title goes through the visitor like any other text, under
        // owner_name.
        if (auto *form = qobject_cast<QWidget *>(object))
            replaceText(visit(key, form->windowTitle()),
                        [&](const QString &text) { form->setWindowTitle(text); });
    } else if (kind == u"TComboBox"_s) {
        if (auto *combo = qobject_cast<QComboBox *>(object))
            visitComboItems(*combo, key, visit);
    } else if (kind == u"TDBGrid"_s) {
        if (auto *grid = qobject_cast<DataGrid *>(object))
            visitGridTitles(*grid, key, visit);
    }
}

void walkCaptions(const ComponentInventory &inventory, const QString &owner,
                  const CaptionVisitor &visit)
{
    for (const Component &component : inventory.components()) {
        if (honoursNullHint(component.kind) && component.hint.contains(u"NULL"_s))
            continue;
        // The key is the owner, an underscore, then the component name, e.g. Form1_Label1; combos
        // and grids append Item<j> or Column<k> to it.
        visitComponent(component, owner + u'_' + component.name, visit);
    }
}

} // namespace

void ApplyCaptions(const ComponentInventory &inventory, const QString &owner,
                   const CaptionVisitor &lookup)
{
    walkCaptions(inventory, owner, lookup);
}

void ApplyCaptions(const ComponentInventory &inventory, const QString &owner,
                   const ClientSession &session, const QString &language)
{
    // Without loaded captions nothing is looked up and every text stays as built.
    if (!session.hasCaptions())
        return;
    ApplyCaptions(inventory, owner,
                  [&](const QString &key, const QString &current) -> std::optional<QString> {
                      // The current text is passed as the default, so a key missing from the
                      // language section gives that text back. session and language are captured
                      // by reference, which holds because the lambda runs only inside this
                      // synchronous walk.
                      return session.captionText(language, key, current);
                  });
}

QStringList captionKeys(const ComponentInventory &inventory, const QString &owner)
{
    QStringList keys;
    walkCaptions(inventory, owner, [&](const QString &key, const QString &) {
        keys.append(key);
        // Returning nothing keeps every text as it is while the keys are gathered.
        return std::optional<QString>();
    });
    return keys;
}
