/*
 * Keeps a window's components in one ordered list and looks them up by name with a linear scan.
 * `find` and `replace` both go through `indexOf`. `replace` swaps only the object in place, so the
 * component keeps its position in the order.
 */
#include "ui/ComponentInventory.h"

void ComponentInventory::add(const QString &kind, QObject *object, const QString &hint, Dock dock)
{
    Q_ASSERT(object);
    // The name is copied from the object's name here, so renaming the object later does not rename
    // the component.
    m_components.append({kind, object->objectName(), hint, object, dock});
}

const Component *ComponentInventory::find(const QString &name) const
{
    const qsizetype index = indexOf(name);
    return index < 0 ? nullptr : &m_components.at(index);
}

qsizetype ComponentInventory::indexOf(const QString &name) const
{
    for (qsizetype i = 0; i < m_components.size(); ++i) {
        if (m_components.at(i).name == name)
            return i;
    }
    return -1;
}

QObject *ComponentInventory::replace(const QString &name, QObject *object)
{
    const qsizetype index = indexOf(name);
    if (index < 0)
        return nullptr;
    Component &component = m_components[index];
    // Read before the assignment. If the old object was already destroyed, the QPointer holds
    // null, and the caller gets nullptr even though the name was found.
    QObject *previous = component.object.data();
    if (object)
        object->setObjectName(name);
    component.object = object;
    return previous;
}
