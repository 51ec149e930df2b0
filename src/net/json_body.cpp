#include "net/json_body.h"
