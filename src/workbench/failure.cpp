#include "workbench/failure.h"
