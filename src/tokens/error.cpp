#include "tokens/error.h"
