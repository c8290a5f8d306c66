#pragma once

// The user-interface service interface lives in the utility library now.
#include "kz/mtUiServices.h"
