#include "WindowState.h"

#include "files/FileIO.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMap>
#include <QScreen>
#include <QSettings>
#include <QWidget>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace window_state {

namespace {

// The file is a few lines: a window's place in a few hundred bytes, a
// recent entry a path. Anything larger is not this program's.
constexpr std::size_t kMaxBytes = 64 * 1024;
constexpr const char* kHeading = "[glyphsmith window state 1]";

// What the file holds: each window's geometry, each kind's recent entries.
struct Stored {
    QMap<QString, QByteArray> Geometry;
    QMap<QString, QStringList> Recent;
};

QString& Problem() {
    static QString problem;
    return problem;
}

// The file's lines parsed; false for a file that is not one this program
// wrote.
bool Parse(const std::vector<std::uint8_t>& bytes, Stored& s) {
    const QList<QByteArray> lines =
        QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())).split('\n');
    if (lines.isEmpty() || lines.front() != kHeading)
        return false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        if (line.isEmpty())
            continue;
        const qsizetype space = line.indexOf(' '), equals = line.indexOf('=');
        if (space < 0 || equals < space)
            return false;
        const QByteArray what = line.left(space);
        const QString name = QString::fromUtf8(line.mid(space + 1, equals - space - 1));
        const QByteArray value = line.mid(equals + 1);
        if (what == "geometry") {
            s.Geometry[name] = QByteArray::fromBase64(value);
        } else if (what == "recent") {
            QStringList& list = s.Recent[name];
            if (list.size() < kRecent)
                list << QString::fromUtf8(QByteArray::fromPercentEncoding(value));
        } else {
            return false;
        }
    }
    return true;
}

QByteArray Text(const Stored& s) {
    QByteArray text = QByteArray(kHeading) + '\n';
    for (auto it = s.Geometry.cbegin(); it != s.Geometry.cend(); ++it)
        text += "geometry " + it.key().toUtf8() + '=' + it.value().toBase64() + '\n';
    for (auto it = s.Recent.cbegin(); it != s.Recent.cend(); ++it)
        for (const QString& entry : it.value())
            text += "recent " + it.key().toUtf8() + '=' + entry.toUtf8().toPercentEncoding() + '\n';
    return text;
}

// A state file at path read bounded, never waiting on it: its bytes, or,
// for one the program cannot use (a link, a FIFO, a device, too large, not
// its own by usable), false, the file moved aside and that said once.
bool ReadOrSetAside(const std::string& path, std::vector<std::uint8_t>& bytes,
                    const std::function<bool(const std::vector<std::uint8_t>&)>& usable) {
    bool link = false;
    if (!files::Present(path, &link))
        return true;
    std::string why;
    if (link)
        why = "is a symbolic link";
    else if (files::FileResult r = files::ReadFile(path, bytes, kMaxBytes); !r)
        why = r.Reason;
    else if (!usable(bytes))
        why = "is not a file this program wrote";
    if (why.empty())
        return true;
    bytes.clear();
    std::string aside;
    if (files::FileResult r = files::MoveAside(path, aside); !r)
        Problem() = QString::fromStdString(path + " " + why + ", and cannot be moved aside: " +
                                           r.Reason);
    else
        Problem() = QString::fromStdString(path + " " + why + "; moved aside to " + aside);
    return false;
}

// The file as it stands; one the program cannot use is moved aside, and the
// windows start as on a first start.
Stored Load() {
    Stored s;
    std::vector<std::uint8_t> bytes;
    if (!ReadOrSetAside(Path().toStdString(), bytes,
                        [&](const std::vector<std::uint8_t>& b) { return Parse(b, s); }))
        return Stored{};
    return s;
}

void Save(const Stored& s) {
    const QString path = Path();
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QByteArray text = Text(s);
    if (files::FileResult r =
            files::ReplaceFile(path.toStdString(), text.constData(), std::size_t(text.size()));
        !r) {
        Problem() = path + QStringLiteral(": ") + QString::fromStdString(r.Reason);
        // Often said as a window closes, with nobody to show it to.
        qWarning("%s", qPrintable(QCoreApplication::translate(
                                      "window_state", "Window places not kept: %1")
                                      .arg(Problem())));
    }
}

} // namespace

QString Path() {
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (!base.startsWith(QLatin1Char('/')))
        base = QDir::homePath() + QStringLiteral("/.local/state");
    return base + QStringLiteral("/glyphsmith/windows.ini");
}

void KeepToolkitSettings() {
    const QString dir = QFileInfo(Path()).absolutePath();
    QDir().mkpath(dir);
    std::vector<std::uint8_t> bytes;
    ReadOrSetAside((dir + QStringLiteral("/QtProject.conf")).toStdString(), bytes,
                   [](const std::vector<std::uint8_t>&) { return true; });
    for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, dir);
}

QString TakeProblem() {
    return std::exchange(Problem(), QString());
}

void Restore(QWidget* window, const QString& name) {
    const QByteArray geometry = Load().Geometry.value(name);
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
    Stored s = Load();
    s.Geometry[name] = window->saveGeometry();
    Save(s);
}

QStringList Recent(const QString& kind) {
    return Load().Recent.value(kind);
}

void RemoveRecent(const QString& kind, const QString& entry) {
    Stored s = Load();
    if (s.Recent[kind].removeAll(entry) > 0)
        Save(s);
}

void AddRecent(const QString& kind, const QString& entry) {
    Stored s = Load();
    QStringList& list = s.Recent[kind];
    list.removeAll(entry);
    list.prepend(entry);
    while (list.size() > kRecent)
        list.removeLast();
    Save(s);
}

} // namespace window_state
