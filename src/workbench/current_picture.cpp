#include "workbench/current_picture.h"
