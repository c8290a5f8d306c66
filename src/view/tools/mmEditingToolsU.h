#pragma once

// The tools the select tool and the controller hand over to for editing:
// moving topics (mmTopicMoveDragTool.h), adding and reshaping relationship
// lines (mmExtraLinkTools.h), resizing text (mmTopicResizeTools.h), resizing
// pictures, choosing icons and placing floating topics (mmTopicEditTools.h).

#include "view/tools/mmExtraLinkTools.h"
#include "view/tools/mmTopicEditTools.h"
#include "view/tools/mmTopicMoveDragTool.h"
#include "view/tools/mmTopicResizeTools.h"
