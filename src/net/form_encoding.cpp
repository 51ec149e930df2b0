#include "net/form_encoding.h"
