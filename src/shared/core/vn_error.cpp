#include "shared/core/vn_error.h"
