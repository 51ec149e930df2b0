#include "workbench/qt_desktop.h"
