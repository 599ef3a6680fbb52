#include "support/sync_wait.h"
