// The font chooser's names (ChooserNames.cpp holds the chooser's part of
// FontDialogWindow too: entries, spacing marks, a typed name).
#pragma once

#include <QString>

#include <functional>

class QObject;
class QStyledItemDelegate;

// The chooser's family list drawn with each family's spacing after its
// name ("(fixed-width)", "(proportional)", a bitmap family's strikes), by
// fixed, which tells a name's spacing.
QStyledItemDelegate* NewSpacingDelegate(std::function<bool(const QString&)> fixed, QObject* parent);
