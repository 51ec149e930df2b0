#include "workbench/whole_number.h"
