// What the windows keep between sessions beside the run's choices: where
// each stood, and the fonts and output folders used last.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QWidget;

namespace window_state {

// $XDG_STATE_HOME/glyphsmith/windows.ini, else ~/.local/state/glyphsmith/
// windows.ini. Nothing of a set of banks depends on it: a file that cannot be
// read or written only means windows open where the desktop puts them and
// the recent lists start empty. It is read bounded, never waited on, and
// written only by replacing a regular file (never through a link, over a
// device or a FIFO); one the program cannot use is moved aside.
QString Path();

// The toolkit's own settings (its file dialog's last folder and history),
// which it writes itself: kept beside the state file, in QtProject.conf,
// rather than in the user's configuration folder, and one there that the
// program cannot use (a link, a FIFO, a device, too large) moved aside as
// the state file is. Called before any dialog opens.
void KeepToolkitSettings();

// What went wrong with the file since last asked (moved aside, not
// written), for the window to say; empty when nothing did.
QString TakeProblem();

// Puts window where it last stood (name: "main", "browser"), when that is
// on a screen now; Keep records where it stands.
void Restore(QWidget* window, const QString& name);
void Keep(const QWidget* window, const QString& name);

// The most recent first, at most kRecent; Add puts entry first, once.
constexpr int kRecent = 8;
QStringList Recent(const QString& kind);
void AddRecent(const QString& kind, const QString& entry);
// Drops entry from kind's list (a font that cannot be opened, a folder gone).
void RemoveRecent(const QString& kind, const QString& entry);

} // namespace window_state
