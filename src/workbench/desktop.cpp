#include "workbench/desktop.h"
