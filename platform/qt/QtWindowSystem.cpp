/*
 * Translates Qt's name for the running platform into the program's own WindowSystem.
 */
#include "platform/qt/QtWindowSystem.h"

#include <QGuiApplication>

namespace vp {

WindowSystem QtWindowSystem() {
    return WindowSystemNamed(QGuiApplication::platformName().toStdString());
}

} // namespace vp
