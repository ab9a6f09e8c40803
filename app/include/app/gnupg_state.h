// The GnuPG state the application constructs and hands to the layers that
// use it is the GnuPG layer's record (gnupg/gnupg_state.h).
#pragma once

#include "gnupg/gnupg_state.h"
