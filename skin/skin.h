// The skin component pack: frame panel, skinned button, skinned message dialog, styles.
#pragma once

#include "skin/styles.h"
#include "skin/suibutton.h"
#include "skin/suiform.h"
#include "skin/suimessagedialog.h"
