#include "tokens/ident.h"
