#include "workbench/settings.h"
