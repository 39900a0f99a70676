/*
 * Teaches Qt D-Bus to write and read a portal shortcut, an id followed by its properties, and
 * turns a received value into a list of them.
 */
#include "platform/wayland/PortalShortcutList.h"

#include <QDBusMetaType>

namespace vp {

QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut) {
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut) {
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

// Has to run before a shortcut or a list of them is put into a D-Bus message.
void RegisterPortalShortcutTypes() {
    qDBusRegisterMetaType<PortalShortcut>();
    qDBusRegisterMetaType<QList<PortalShortcut>>();
}

QList<PortalShortcut> PortalShortcutsOf(const QVariant& value) {
    QList<PortalShortcut> shortcuts;
    if (!value.canConvert<QDBusArgument>())
        return shortcuts;
    const QDBusArgument argument = value.value<QDBusArgument>();
    // Anything but an array of id and property map gives an empty list.
    if (argument.currentSignature() == QLatin1String("a(sa{sv})"))
        argument >> shortcuts;
    return shortcuts;
}

} // namespace vp
