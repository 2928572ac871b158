#include "WindowState.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QWidget>

namespace window_state {

namespace {

QSettings Store() {
    return QSettings(Path(), QSettings::IniFormat);
}

} // namespace

QString Path() {
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (!base.startsWith(QLatin1Char('/')))
        base = QDir::homePath() + QStringLiteral("/.local/state");
    return base + QStringLiteral("/glyphsmith/windows.ini");
}

void Restore(QWidget* window, const QString& name) {
    const QByteArray geometry = Store().value(name + QStringLiteral("/geometry")).toByteArray();
    if (geometry.isEmpty())
        return;
    const QRect before = window->geometry();
    if (!window->restoreGeometry(geometry))
        return;
    // Off every screen now (a monitor gone): where the desktop puts it.
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen->availableGeometry().intersects(window->frameGeometry()))
            return;
    window->setGeometry(before);
}

void Keep(const QWidget* window, const QString& name) {
    Store().setValue(name + QStringLiteral("/geometry"), window->saveGeometry());
}

QStringList Recent(const QString& kind) {
    QStringList list = Store().value(QStringLiteral("recent/") + kind).toStringList();
    while (list.size() > kRecent)
        list.removeLast();
    return list;
}

void AddRecent(const QString& kind, const QString& entry) {
    QStringList list = Recent(kind);
    list.removeAll(entry);
    list.prepend(entry);
    while (list.size() > kRecent)
        list.removeLast();
    Store().setValue(QStringLiteral("recent/") + kind, list);
}

} // namespace window_state
