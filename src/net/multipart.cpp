#include "net/multipart.h"
