// The global shortcuts portal's list of shortcuts on the bus, a(sa{sv}): an id and its
// properties (description, preferred_trigger, trigger_description). Qt D-Bus needs the type
// registered before the first call that carries one.
#pragma once

#include <QDBusArgument>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariantMap>

namespace vp {

struct PortalShortcut {
    QString id;
    QVariantMap properties;
};

QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut);
const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut);

void RegisterPortalShortcutTypes();
// The list inside a received value (a QDBusArgument); empty for anything else.
QList<PortalShortcut> PortalShortcutsOf(const QVariant& value);

} // namespace vp

Q_DECLARE_METATYPE(vp::PortalShortcut)
