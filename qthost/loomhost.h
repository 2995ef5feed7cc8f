// The Qt GUI thread host's interfaces (qthost/loomhostinterface.h) with Qt's widget types, for
// code that builds or handles widgets.
#pragma once

#include <QWidget>

#include "qthost/loomhostinterface.h"
