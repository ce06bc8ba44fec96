// The font-style byte of the model: the foundation's, which the rich edit shares.
#pragma once

#include "foundation/FontStyles.h"
