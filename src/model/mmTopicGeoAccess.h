#pragma once

// The few topic measures the map's hit tests and styles read, in one place:
// the folding button, the task-info rectangle, the area near a topic where the
// small floating buttons show, the task role and the fill derived from the
// frame colour.

#include "model/TmmTopic.h"

// The folding button of a topic with a map layout, inches.
TFloatRect mmTopicFoldingRectF(const TmmTopic* aTopic);
// The task information hanging below the topic; empty without any.
TFloatRect mmTopicTaskInfoRectF(const TmmTopic* aTopic);
// The area around a topic in which its small floating buttons appear.
TFloatRect mmTopicMouseNearRectF(const TmmTopic* aTopic, bool VisibleOnly);
// No topic is a task in this program.
inline bool mmTopicIsTask(const TmmTopic* /*aTopic*/) { return false; }
// A branch topic's fill becomes its frame colour at alpha aTransparency (an
// underlined one takes the map's background); unfilled, central and floating
// topics keep theirs.
void mmTopicSetTransparentBgColorByFrameColor(TmmTopic* aTopic, int aTransparency);
