// The program's icon, drawn from data/glyphsmith.svg (built into the
// program) at the sizes a desktop asks for, with no image plugin needed.
#pragma once

#include <QIcon>

QIcon ProgramIcon();
