#include "workbench/entry_fields.h"
