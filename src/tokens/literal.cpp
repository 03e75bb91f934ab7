#include "tokens/literal.h"
