#include "tokens/quote.h"
