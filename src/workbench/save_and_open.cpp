#include "workbench/save_and_open.h"
